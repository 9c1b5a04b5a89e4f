// Start-up, the main menu, its MS-DOS disk test, and exit.
#include <sys/stat.h>

#include "core/chain.h"
#include "platform/pcdrive.h"
#include "menus/shell.h"
#include "support/scenario.h"
#include "expected_menu.h"

namespace {

// Tests compare this text exactly: key 1 to 6 must print it between two menus, and other tests
// search the output to prove it is absent.
const char MSDOS_MESSAGE[] = "\nThis is a MSDOS disk!\nPress any key to continue.";

class MainMenu : public Scenario {};

TEST_F(MainMenu, DrawsTheMenuAndLeavesOnXWithStatusZero)
{
    keys("X");
    EXPECT_EQ(tarnwick(session()), 0);
    EXPECT_EQ(output(), menu());
    EXPECT_EQ(disk->accesses, 0u);
}

TEST_F(MainMenu, OtherKeysAreIgnoredAndZeroRedraws)
{
    // The arrow sequence, Enter and the other unknown keys print nothing, so the second menu comes
    // from 0 alone. The lower-case x leaves just as X does.
    keys("a\r\x1b[A?0x");
    EXPECT_EQ(tarnwick(session()), 0);
    EXPECT_EQ(output(), menu() + menu());
    EXPECT_EQ(disk->accesses, 0u);
}

TEST_F(MainMenu, StartUpSetsTheStartValues)
{
    // A sector in the cache.
    ASSERT_FALSE(vol().load_sector(4, 3));
    // Each value differs from the start value expected below, so a start-up that left one alone
    // would fail.
    vol().drive = 1;
    vol().geo.tracks = 40;
    vol().geo.sides = 1;
    vol().geo.dir_size = 9;
    keys("X");
    tarnwick(session());
    EXPECT_EQ(vol().drive, 0);
    EXPECT_EQ(vol().geo.tracks, 80);
    EXPECT_EQ(vol().geo.sides, 2);
    EXPECT_EQ(vol().geo.dir_size, 4);
    EXPECT_EQ(session().pc_drive, 2);
    EXPECT_TRUE(vol().cache_empty());
}

TEST_F(MainMenu, MsdosDiskStopsKeysOneToSix)
{
    for (char key = '1'; key <= '6'; ++key) {
        // Every key gets a fresh marked disk, since one run must not depend on what the last one
        // left.
        SCOPED_TRACE(key);
        new_disk().sector_data(0, 1)[0] = MSDOS_MARK;
        con->clear_output();
        // A sector in the cache.
        ASSERT_FALSE(vol().load_sector(4, 5));
        // The load above counted as an access. With the counters at zero, the single read expected
        // below is the disk test's own.
        disk->accesses = disk->reads = 0;
        // The space answers "Press any key", which leaves the second menu with nothing to read.
        std::string typed = std::string(1, key) + " ";
        keys(typed);
        // No key is left for a command: none runs, the menu waits again.
        EXPECT_THROW(tarnwick(session()), KeyboardEnded);
        EXPECT_EQ(output(), menu() + MSDOS_MESSAGE + menu());
        EXPECT_EQ(disk->reads, 1u);
        EXPECT_EQ(disk->writes, 0u);
        EXPECT_TRUE(vol().cache_empty());
    }
}

TEST_F(MainMenu, KeysSevenToNineMakeNoTest)
{
    for (char key : {'7', '8', '9'}) {
        SCOPED_TRACE(key);
        new_disk().sector_data(0, 1)[0] = MSDOS_MARK;
        con->clear_output();
        keys(std::string(1, key));
        EXPECT_THROW(tarnwick(session()), KeyboardEnded);
        EXPECT_EQ(disk->accesses, 0u);
        EXPECT_EQ(output().find(MSDOS_MESSAGE), std::string::npos);
    }
}

TEST_F(MainMenu, SettingsChangeTheMenuAndExitRestoresTheStartDrive)
{
    std::string e_dir = pc_dir + "/e";
    ASSERT_EQ(mkdir(e_dir.c_str(), 0755), 0);
    std::string error;
    ASSERT_TRUE(pc_add_drive('E', e_dir, error)) << error;
    // 9 opens the settings, 2 and e choose the drive, the first X leaves the settings and the
    // second leaves the program.
    keys("92eXX");
    EXPECT_EQ(tarnwick(session()), 0);
    EXPECT_TRUE(output().ends_with(menu('E')));
    // Drives count from A as 0, so E is 4 and C is 2. The session keeps the chosen drive while the
    // current PC drive goes back to C.
    EXPECT_EQ(session().pc_drive, 4);
    EXPECT_EQ(pc_getdisk(), 2);
}

TEST_F(MainMenu, ParameterTableIsInstalledForTheRunAndPutBackAtExit)
{
    const DriveParams before = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    bay.install_params(before);
    keys("X");
    tarnwick(session());
    // Installing returns the table that was in place, so this second call reads what the run left
    // behind.
    EXPECT_EQ(bay.install_params(before), before);
}

TEST_F(MainMenu, FailingTestReadIsNotTakenForAnMsdosDisk)
{
    // Bytes left in buffer from before must not decide; the command runs
    // and its own reads report any problem.
    disk->fail_at(1, STATUS_NO_DISK);
    vol().buffer[0] = MSDOS_MARK;
    keys("1");
    EXPECT_THROW(tarnwick(session()), KeyboardEnded);
    EXPECT_EQ(output().find(MSDOS_MESSAGE), std::string::npos);
}

// A disk whose writes cannot be made durable.
class UnsavableDisk : public MemoryDiskette {
public:
    bool flush(std::string &error) override
    {
        error = "disk.mgt: No space left on device";
        return false;
    }
};

TEST_F(MainMenu, ImageThatCannotBeSavedAfterACommandIsReported)
{
    bay.insert(0, std::make_unique<UnsavableDisk>(), false);
    // 0 serves as the command, the space answers the report and X leaves. The report appears once,
    // and the exit status is still 0.
    keys("0 X");
    EXPECT_EQ(tarnwick(session()), 0);
    EXPECT_EQ(output(), menu() + "\nImage not saved: disk.mgt: No space left on device\nPress any key." + menu());
}

} // namespace
