// Fuzz target: the bytes are a disk, the directory tracks first and then
// the data area from track 4 on. The listing, the copy of every file to
// the PC (snapshot export included), the integrity check of every file and
// the undelete of every erased file run on it. The first three must not
// change the disk; the undelete may change only type bytes.
#include "catalogue/catalogue.h"
#include "fuzz_support.h"
#include "maintenance/maintenance.h"
#include "menus/shell.h"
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
    if (std::memcmp(before.data(), r.disk->image().data(), before.size())) {
        std::fprintf(stderr, "%s changed the disk\n", command);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte: .SNA rather than .Z80 for 48K snapshots (bit 0), and
    // the drive settings: 40 tracks (bit 1), one side (bit 2), the number
    // of directory tracks (bits 3-5), as the settings screen allows them;
    // bits 6-7 make one early access of each command a read error.
    const uint8_t options = data[0];
    const char *cycle = options & 1 ? "\rYX2J N" : "\rYX1J N";
    static const uint8_t dir_sizes[8] = {4, 1, 2, 3, 6, 10, 20, 39};
    const int want_tracks = options & 2 ? 40 : 80, want_sides = options & 4 ? 1 : 2;
    const int want_dir = dir_sizes[(options >> 3) & 7];
    ++data;
    --size;
    fuzz::Run r("");
    if (want_dir <= want_tracks && capacity_ok(want_tracks, want_sides, want_dir)) {
        tracks = static_cast<uint8_t>(want_tracks);
        sides = static_cast<uint8_t>(want_sides);
        dir_size = static_cast<uint8_t>(want_dir);
    }
    // The bytes fill side 0 from track 0 on, then side 1.
    for (size_t at = 0, n = 0; at < size && n < 2u * tracks; ++n)
        for (int s = 1; s <= 10 && at < size; ++s, at += SECTOR_BYTES) {
            uint8_t t = static_cast<uint8_t>(n < tracks ? n : SIDE_BIT | (n - tracks));
            std::memcpy(r.disk->sector_data(t, s), data + at, std::min<size_t>(SECTOR_BYTES, size - at));
        }
    const std::vector<uint8_t> before = r.disk->image();
    static const unsigned fail_after[4] = {0, 7, 30, 90};
    const unsigned fail = fail_after[options >> 6];
    auto next_command = [&](const std::string &keys) {
        r.keys(keys, cycle);
        if (fail)
            r.disk->fail_at(r.disk->accesses + fail, STATUS_CRC);
    };
    if (fail)
        r.disk->fail_at(fail, STATUS_CRC);

    fuzz::run_command([] { cat_disk(); });
    check_same(before, r, "cat_disk");

    next_command(select_all(r, SELECT_TO_PC));
    fuzz::run_command([] { spec_to_pc(); });
    check_same(before, r, "spec_to_pc");

    next_command(select_all(r, SELECT_ERASE));
    fuzz::run_command([] { file_check(); });
    check_same(before, r, "file_check");

    last_sector = 0;
    next_command(select_all(r, SELECT_UNDELETE));
    fuzz::run_command([] { un_delete(); });
    const std::vector<uint8_t> &after = r.disk->image();
    // Whole sectors compared first: the byte loop is instrumented.
    for (size_t off = 0; off < after.size(); off += SECTOR_BYTES) {
        if (!std::memcmp(after.data() + off, before.data() + off, SECTOR_BYTES))
            continue;
        size_t track_side = off / (SECTOR_BYTES * 10); // cylinder * 2 + head
        bool dir = track_side % 2 == 0 && track_side / 2 < dir_size;
        for (size_t i = off; i < off + SECTOR_BYTES; ++i)
            if (after[i] != before[i] && !(dir && i % entry::SIZE == entry::TYPE)) {
                std::fprintf(stderr, "un_delete changed byte %zu of the image\n", i);
                std::abort();
            }
    }
    return 0;
}
