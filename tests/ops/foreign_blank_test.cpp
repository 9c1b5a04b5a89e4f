// A disk that another system's formatter made (its directory all 0xE5) is
// told from a +D/DISCiPLE disk, by the listing and by menu 1.
#include <gtest/gtest.h>

#include <cstring>

#include "menus/cat_disk.h"
#include "ops/list.h"
#include "support/maintenance_disks.h"
#include "support/scenario.h"

namespace {

// Fills the directory (4 tracks of side 0) with `byte`.
void fill_directory(MemoryDiskette &d, uint8_t byte)
{
    // Tracks count from 0 but sectors from 1, which gives 4 * 10 = 40 sectors.
    for (int t = 0; t < 4; ++t)
        for (int s = 1; s <= 10; ++s)
            std::memset(d.sector_data(t, s), byte, SECTOR_BYTES);
}

// The two altered disks differ at the directory's very last and very first byte, so a scan that
// stops early or starts late is caught.
TEST(ForeignBlank, OnlyADirectoryAllOfE5IsAnotherSystemsBlankDisk)
{
    const struct {
        const char *what;
        uint8_t fill;
        // A track of -1 means that no byte is changed; the sector and byte are then ignored.
        int changed_track, changed_sector, changed_byte;
        bool foreign;
    } cases[] = {
        {"all 0xE5", 0xE5, -1, 0, 0, true},
        {"all zeros (a blank +D disk)", 0x00, -1, 0, 0, false},
        {"one byte of the last entry differs", 0xE5, 3, 10, 511, false},
        {"one byte of the first entry differs", 0xE5, 0, 1, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QuietVolume q;
        fill_directory(*q.disk, c.fill);
        if (c.changed_track >= 0)
            q.disk->sector_data(c.changed_track, c.changed_sector)[c.changed_byte] = 0;
        Listing l = list_directory(q.vol, [](const ListedEntry &) {});
        EXPECT_FALSE(l.error);
        EXPECT_EQ(l.foreign_blank, c.foreign);
    }
}

class ForeignBlankMenu : public Scenario {};

TEST_F(ForeignBlankMenu, TheListingEndsWithTheHint)
{
    const char *hint = "This disk is not formatted for +D/DISCiPLE (its directory is all 0xE5).\n";
    fill_directory(*disk, 0xE5);
    // This listing takes two key presses, against one for the blank disk below; keys_left() proves
    // that both were used.
    keys("  ");
    EXPECT_EQ(cat_disk(vol()), 1);
    EXPECT_FALSE(con->keys_left());
    const std::string &out = output();
    EXPECT_NE(out.find(std::string(hint) + "\n0 free Kbytes left.\nPress any key to continue."), std::string::npos);

    new_disk();
    con->clear_output();
    keys(" ");
    EXPECT_EQ(cat_disk(vol()), 1);
    // The whole output is compared, so a hint shown for a blank disk would fail here. Its 1560
    // free sectors at two to the Kbyte give 780.
    EXPECT_EQ(output(), "\f\n780 free Kbytes left.\nPress any key to continue.");
}

} // namespace
