// Directories full of nonsense: every per-file step of the four commands
// ends, with nothing read or written outside its place, and the check
// writes nothing.
#include <random>
#include <vector>

#include "core/chain.h"
#include "maintenance/maintenance.h"
#include "support/maintenance_disks.h"
#include "support/scenario.h"

namespace {

class DamagedDirectory : public Scenario {
protected:
    // A fresh keyboard holding `k`, so that keys left by one step do not
    // feed the next.
    void only_keys(const std::string &k)
    {
        con = std::make_unique<HeadlessConsole>(k);
        set_console(con.get());
    }

    // Random entries (type bytes, names with control characters, counts up
    // to 400, first sectors and maps) and random links in the sectors of a
    // few tracks, so that chains run short, long, in loops, off the disk,
    // into the directory and back.
    void scramble(unsigned seed)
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
            uint8_t *e = entry_of(*disk, n);
            for (int i = 0; i < entry::SIZE; ++i)
                e[i] = byte();
            if (rng() % 3 == 0)
                e[entry::TYPE] = 0;
            set_entry_sectors(e, static_cast<unsigned>(rng() % 2 ? rng() % 4 : rng() % 400));
            link(e + entry::FIRST_TRACK);
            for (int k = 0; k < MAP_BYTES; ++k)
                e[entry::MAP + k] = 0;
            for (int k = rng() % 4; k > 0; --k)
                set_sec(vol().geo, e + entry::MAP, data_tracks[rng() % sizeof data_tracks],
                        static_cast<uint8_t>(rng() % 10 + 1), 1);
        }
        for (int t : {4, 5, 6, 7, 128, 129})
            for (uint8_t s = 1; s <= 10; ++s)
                link(disk->sector_data(t, s) + LINK_TRACK);
        // Some directory sectors link on as well.
        for (uint8_t s = 1; s <= 10; s += 3)
            link(disk->sector_data(2, s) + LINK_TRACK);
    }
};

TEST_F(DamagedDirectory, EveryCommandStepEnds)
{
    const std::string plenty(2000, 'X');
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        new_disk();
        scramble(seed);
        std::vector<std::uint8_t> before = disk->image();
        for (unsigned n = 1; n <= 80; ++n) {
            if (entry_of(*disk, n)[entry::TYPE] == 0)
                continue;
            only_keys(plenty);
            ASSERT_NO_THROW(check_file(vol(), info_of(*disk, n)));
        }
        EXPECT_EQ(disk->image(), before);
        EXPECT_EQ(disk->writes, 0u);

        only_keys(plenty);
        ASSERT_NO_THROW(build_disk_map(vol()));
        for (unsigned n = 1; n <= 80; ++n) {
            const uint8_t *e = entry_of(*disk, n);
            if (e[entry::TYPE] != 0 || e[entry::NAME] == 0)
                continue;
            // Whatever passes is restored as code; its map then counts.
            only_keys(std::string(40, ' ') + "D" + plenty);
            ASSERT_NO_THROW(undelete_file(vol(), info_of(*disk, n)));
        }
        for (unsigned n = 1; n <= 80; n += 7) {
            only_keys("y");
            ASSERT_NO_THROW(erase_file(vol(), info_of(*disk, n)));
            EXPECT_EQ(entry_of(*disk, n)[entry::TYPE], 0);
        }
    }
}

} // namespace
