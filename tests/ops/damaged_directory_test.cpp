// Directories full of nonsense: every per-file step of the check, the undelete and the erase ends, touching only its own bytes.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/directory.h"
#include "ops/check.h"
#include "ops/erase.h"
#include "ops/undelete.h"
#include "support/maintenance_disks.h"

namespace {

// Random entries (type bytes, names with control characters, counts up
// to 400, first sectors and maps) and random links in the sectors of a
// few tracks, so that chains run short, long, in loops, off the disk,
// into the directory and back.
void scramble(MemoryDiskette &disk, const Geometry &geo, unsigned seed)
{
    std::mt19937 rng(seed);
    auto byte = [&] { return static_cast<uint8_t>(rng()); };
    const uint8_t data_tracks[] = {4, 5, 6, 7, 128, 129};
    const uint8_t odd_tracks[] = {0, 2, 79, 80, 127, 207, 208, 255};
    auto link = [&](uint8_t *at) {
        at[0] = rng() % 4 ? data_tracks[rng() % sizeof data_tracks] : odd_tracks[rng() % sizeof odd_tracks];
        at[1] = static_cast<uint8_t>(rng() % 8 ? rng() % 10 + 1 : rng() % 12);
        if (rng() % 8 == 0)
            at[0] = at[1] = 0;
    };
    for (unsigned n = 1; n <= 80; ++n) {
        uint8_t *e = entry_of(disk, n);
        for (int i = 0; i < entry::SIZE; ++i)
            e[i] = byte();
        if (rng() % 3 == 0)
            e[entry::TYPE] = 0;
        set_entry_sectors(e, static_cast<unsigned>(rng() % 2 ? rng() % 4 : rng() % 400));
        link(e + entry::FIRST_TRACK);
        for (int k = 0; k < MAP_BYTES; ++k)
            e[entry::MAP + k] = 0;
        for (int k = rng() % 4; k > 0; --k)
            set_sec(geo, e + entry::MAP, data_tracks[rng() % sizeof data_tracks], static_cast<uint8_t>(rng() % 10 + 1),
                    1);
    }
    for (int t : {4, 5, 6, 7, 128, 129})
        for (uint8_t s = 1; s <= 10; ++s)
            link(disk.sector_data(t, s) + LINK_TRACK);
    // Some directory sectors link on as well.
    for (uint8_t s = 1; s <= 10; s += 3)
        link(disk.sector_data(2, s) + LINK_TRACK);
}

TEST(DamagedDirectoryOps, EveryStepEndsAndTouchesOnlyItsOwnBytes)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        QuietVolume q;
        Volume &v = q.vol;
        scramble(*q.disk, v.geo, seed);
        const std::vector<uint8_t> before = q.disk->image();
        for (unsigned n = 1; n <= 80; ++n)
            if (entry_of(*q.disk, n)[entry::TYPE] != 0)
                (void)check_file(v, n, nullptr);
        EXPECT_EQ(q.disk->image(), before);
        EXPECT_EQ(q.disk->writes, 0u);

        // Whatever passes is restored as code; its map then counts.
        (void)build_disk_map(v, nullptr);
        std::vector<unsigned> restored;
        for (unsigned n = 1; n <= 80; ++n) {
            const uint8_t *e = entry_of(*q.disk, n);
            if (e[entry::TYPE] != 0 || e[entry::NAME] == 0)
                continue;
            if (check_erased_file(v, n, nullptr) == ErasedFileCheck::Sound &&
                restore_file(v, n, KIND_CODE) == RestoreResult::Restored)
                restored.push_back(n);
        }
        std::vector<uint8_t> expect = before;
        for (unsigned n : restored)
            expect[q.disk->offset(0, entry_track(n), entry_sector(n)) + entry_offset(n)] = KIND_CODE;
        EXPECT_EQ(q.disk->image(), expect);

        for (unsigned n = 1; n <= 80; n += 7) {
            EXPECT_EQ(erase_file(v, n, [] { return true; }), EraseResult::Erased);
            EXPECT_EQ(entry_of(*q.disk, n)[entry::TYPE], 0);
        }
    }
}

} // namespace
