// The utilities menu: its text, its keys, its own MS-DOS disk test.
#include <cstring>

#include "menus/utils.h"
#include "support/maintenance_disks.h"
#include "support/scenario.h"

namespace {

// Drives the utilities menu by key and checks which choices reach the disk. Erase, undelete and
// the file check first read track 0, sector 1 and turn an MS-DOS disk away; format skips that
// test. The menu is printed again after each choice that was acted on, so the number of menus in
// the output shows how the keys were taken.
class Utils : public Scenario {};

const std::string MENU = "\f+D/Disciple disk handling utilities.\n\n"
                         "1) Format +D/Disciple disk.\n"
                         "2) Erase file(s) on +D/disciple disk.\n"
                         "3) Retreive deleted file(s) on +D/disciple disk.\n"
                         "4) File integrity check.\n"
                         "X) Return to main menu.\n";
const std::string MSDOS = "\nThis is a MSDOS disk!\nPress any key to continue.";

TEST_F(Utils, OtherKeysChangeNothingAndTouchNoDisk)
{
    // Only the final x counts. An unknown key does not even redraw the menu, so the output holds
    // it once.
    keys("z059\x1b[A\x1b[D\r x");
    utils(session());
    EXPECT_EQ(output(), MENU);
    EXPECT_EQ(disk->accesses, 0u);
    EXPECT_FALSE(con->keys_left());
}

TEST_F(Utils, AnMsdosDiskIsRefusedForTheCommandsThatReadIt)
{
    for (char key : {'2', '3', '4'}) {
        SCOPED_TRACE(key);
        new_disk().sector_data(0, 1)[0] = MSDOS_MARK;
        con->clear_output();
        keys(std::string(1, key) + " X");
        utils(session());
        EXPECT_EQ(output(), MENU + MSDOS + MENU);
        // The single read is the test itself: the refused command never starts.
        EXPECT_EQ(disk->reads, 1u);
        EXPECT_EQ(disk->writes, 0u);
        EXPECT_TRUE(vol().cache_empty());
    }
}

TEST_F(Utils, AnMsdosDiskCanBeFormatted)
{
    disk->sector_data(0, 1)[0] = MSDOS_MARK;
    keys("1yX");
    utils(session());
    // Zero reads show that format never looks for the MS-DOS mark.
    EXPECT_EQ(disk->reads, 0u);
    EXPECT_EQ(disk->formats, 160u);
    EXPECT_EQ(disk->sector_data(0, 1)[0], 0);
    EXPECT_EQ(output().rfind(MENU + "\fFormat disk in A: (Y/N)?\fFormatting A:\n", 0), 0u);
    EXPECT_TRUE(output().ends_with(MENU));
}

TEST_F(Utils, TheTestEmptiesTheCacheBeforeTheCommandRuns)
{
    // A stale cache entry for track 0, sector 1 would hide from the command
    // the two entries there, which share a sector.
    put_file(*disk, 1, KIND_CODE, "one", {{4, 1}});
    put_file(*disk, 2, KIND_CODE, "two", {{4, 2}});
    set_map_bit(*disk, 2, {4, 1}, true);
    // Loads the sector and then blanks the buffer, so the cache still claims 0/1 but holds two
    // empty entries. The clash is reported only if the sector is read from the disk again.
    ASSERT_FALSE(vol().load_sector(0, 1));
    std::memset(vol().buffer, 0, sizeof vol().buffer);
    disk->accesses = disk->reads = 0;
    keys("3 X");
    utils(session());
    EXPECT_NE(output().find("\nFile information area is corrupt!\nPress any key."), std::string::npos);
    EXPECT_FALSE(con->keys_left());
}

} // namespace
