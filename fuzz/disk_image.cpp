// Fuzz target: the bytes are a disk, the directory tracks first and then
// the data area from track 4 on. The listing, the copy of every file to
// the PC (snapshot export included), the integrity check of every file and
// the undelete of every erased file run on it. The first three must not
// change the disk; the undelete may change only type bytes.
#include "catalogue/catalogue.h"
#include "fuzz_support.h"
#include "maintenance/maintenance.h"
#include "topc/topc.h"

namespace {

// How many entries the selection screen offers to this caller, so that
// Enter is pressed once for each (more would move files back).
int offered_count(fuzz::Run &r, uint8_t caller)
{
    int n = 0;
    for (unsigned i = 1; i <= dir_size * ENTRIES_PER_TRACK; ++i) {
        const uint8_t *e = r.entry(i);
        uint8_t type = e[entry::TYPE], kind = type & KIND_MASK;
        if (caller == SELECT_TO_PC)
            n += type && (kind == KIND_BASIC || kind == KIND_CODE || kind == KIND_SNAP48 || kind == KIND_SNAP128 ||
                          kind == KIND_OPENTYPE);
        else if (caller == SELECT_UNDELETE)
            n += !type && e[entry::NAME];
        else
            n += type != 0;
    }
    return n;
}

std::string select_all(fuzz::Run &r, uint8_t caller) { return std::string(offered_count(r, caller), '\r') + "X"; }

void check_same(const std::vector<uint8_t> &before, fuzz::Run &r, const char *command)
{
    if (before != r.disk->image()) {
        std::fprintf(stderr, "%s changed the disk\n", command);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte: .SNA rather than .Z80 for 48K snapshots.
    const char *cycle = data[0] & 1 ? "\rYX2J N" : "\rYX1J N";
    ++data;
    --size;
    fuzz::Run r("");
    for (size_t i = 0; i < size; ++i) {
        size_t sector = i / SECTOR_BYTES; // from track 0 sector 1, track codes in order
        size_t code = sector / 10;
        if (code >= 160)
            break;
        uint8_t t = static_cast<uint8_t>(code < 80 ? code : SIDE_BIT | (code - 80));
        r.disk->sector_data(t, static_cast<int>(sector % 10) + 1)[i % SECTOR_BYTES] = data[i];
    }
    const std::vector<uint8_t> before = r.disk->image();

    fuzz::run_command([] { cat_disk(); });
    check_same(before, r, "cat_disk");

    r.keys(select_all(r, SELECT_TO_PC), cycle);
    fuzz::run_command([] { spec_to_pc(); });
    check_same(before, r, "spec_to_pc");

    r.keys(select_all(r, SELECT_ERASE), cycle);
    fuzz::run_command([] { file_check(); });
    check_same(before, r, "file_check");

    last_sector = 0;
    r.keys(select_all(r, SELECT_UNDELETE), cycle);
    fuzz::run_command([] { un_delete(); });
    const std::vector<uint8_t> &after = r.disk->image();
    for (size_t i = 0; i < after.size(); ++i) {
        size_t track_side = i / (SECTOR_BYTES * 10); // cylinder * 2 + head
        bool type_byte = track_side % 2 == 0 && track_side / 2 < dir_size && i % entry::SIZE == entry::TYPE;
        if (after[i] != before[i] && !type_byte) {
            std::fprintf(stderr, "un_delete changed byte %zu of the image\n", i);
            std::abort();
        }
    }
    return 0;
}
