// Writing a new file onto the disk, and then ending the files it replaces.
#pragma once

#include <cstdint>
#include <span>

#include "core/files.h"
#include "core/volume.h"
#include "core/byte_stream.h"
#include "ops/target_scan.h"

// Calls one of a caller's steps (a std::function), when it gave one.
template <class Step, class... Args> void tell(const Step &step, Args... args)
{
    if (step)
        step(args...);
}

// Where write_file takes the data from, and what it tells on the way, in
// this order.
class FileData {
public:
    virtual ~FileData() = default;
    // The first sector has been found.
    virtual void started() {}
    enum Outcome { Written, Refused, Failed };
    // The data after the header into `out`. Refused: nothing written, the
    // reason reported; Failed: `out` failed (a disk error, reported).
    virtual Outcome write(ByteSink &out) = 0;
    // After each sector but the last is written, and after the last one.
    virtual void sector_written() {}
    virtual void all_written() {}
    // Asked once the data and the header are on the disk, before the
    // entry is written: false leaves the file without an entry (the reason
    // reported).
    virtual bool complete() { return true; }
};

// write_file: the file in `target.entry` with the data `data` gives, its
// sectors taken from the volume's map (as target_scan left it). Types 1-4
// start with the 9-byte header, whose lengths are filled in at the end; a
// data length above 65535 then leaves the file without an entry
// (TooBigForHeader). The entries in `target.replaced` are erased once the
// new entry is written; until then their sectors stay taken.
StoreResult write_file(Volume &v, const NewFile &file, const Target &target, FileData &data);
// The same for data held in memory.
StoreResult write_file(Volume &v, const NewFile &file, const Target &target, std::span<const uint8_t> bytes);
