// One PC file onto the disk by its kind: the tape import, the snapshot
// import, or the BASIC, code and opentype import.
#include "ops/store_pc_file.h"

#include <cstring>
#include <vector>

// The plan's kind picks one of three ways: tape, snapshot, and whatever is left goes by
// `plan.details`. Each way hands on its own callbacks from the plan.
StoredPcFile store_pc_file(Volume &v, FILE *bytes, uint32_t size, const char *name, const StorePlan &plan)
{
    StoredPcFile done;
    if (is_tape(plan.kind)) {
        std::vector<uint8_t> tape;
        uint8_t chunk[65536];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, bytes)) > 0;)
            tape.insert(tape.end(), chunk, chunk + n);
        // fread gives 0 at the end and on an error alike. A tape cut short by an error is given up
        // here, before import_tape touches the disk.
        if (std::ferror(bytes)) {
            done.unread = true;
            done.result = StoreResult::NotStored;
            return done;
        }
        done.tape = import_tape(v, tape, plan.kind == PcKind::Tzx ? TapeKind::Tzx : TapeKind::Tap, plan.tape_name,
                                plan.tape);
        // Stored here means only that the tape ran to its end; files declined or not stored show
        // in the counts of `done.tape`.
        done.result = done.tape.failed ? StoreResult::Failed : StoreResult::Stored;
        return done;
    }
    if (is_snapshot(plan.kind)) {
        done.result = import_snapshot(v, plan.target, name, bytes, plan.kind, plan.snapshot);
        return done;
    }
    ImportDetails d = plan.details;
    std::memcpy(d.name, name, sizeof d.name);
    done.result = import_pc_file(v, bytes, size, plan.target, d, plan.steps);
    return done;
}
