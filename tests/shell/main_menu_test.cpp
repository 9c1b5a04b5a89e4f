// Start-up, the main menu, its MS-DOS disk test, and exit.
#include <sys/stat.h>

#include "disk/disk.h"
#include "platform/pcdrive.h"
#include "shell/shell.h"
#include "support/scenario.h"
#include "expected_menu.h"

namespace {

// Compared whole, between the menu that took the key and the one drawn after the message is
// answered.
const char MSDOS_MESSAGE[] = "\nThis is a MSDOS disk!\nPress any key to continue.";

class MainMenu : public Scenario {};

TEST_F(MainMenu, DrawsTheMenuAndLeavesOnXWithStatusZero)
{
    keys("X");
    EXPECT_EQ(tarnwick(), 0);
    EXPECT_EQ(output(), menu());
    EXPECT_EQ(disk->accesses, 0u);
}

TEST_F(MainMenu, OtherKeysAreIgnoredAndZeroRedraws)
{
    // Only 0 adds a second menu. The lower-case x at the end leaves just as X does.
    keys("a\r\x1b[A?0x");
    EXPECT_EQ(tarnwick(), 0);
    EXPECT_EQ(output(), menu() + menu());
    EXPECT_EQ(disk->accesses, 0u);
}

TEST_F(MainMenu, StartUpSetsTheStartValues)
{
    // Each value set here differs from the one expected after the run, so a start-up that left it
    // alone would fail.
    drive = 1;
    tracks = 40;
    sides = 1;
    dir_size = 9;
    last_sector = 3;
    keys("X");
    tarnwick();
    EXPECT_EQ(drive, 0);
    EXPECT_EQ(tracks, 80);
    EXPECT_EQ(sides, 2);
    EXPECT_EQ(dir_size, 4);
    EXPECT_EQ(MS_drive, 2);
    EXPECT_EQ(last_sector, 0);
}

TEST_F(MainMenu, MsdosDiskStopsKeysOneToSix)
{
    for (char key = '1'; key <= '6'; ++key) {
        SCOPED_TRACE(key);
        // A fresh disk for each key lets the access counts below stand for one pass alone.
        new_disk().sector_data(0, 1)[0] = MSDOS_MARK;
        con->clear_output();
        // Not zero, so that the 0 expected below shows a reset.
        last_sector = 5;
        // The space answers "Press any key"; the redrawn menu then finds the keyboard empty.
        std::string typed = std::string(1, key) + " ";
        keys(typed);
        // No key is left for a command: none runs, the menu waits again.
        EXPECT_THROW(tarnwick(), KeyboardEnded);
        EXPECT_EQ(output(), menu() + MSDOS_MESSAGE + menu());
        EXPECT_EQ(disk->reads, 1u);
        EXPECT_EQ(disk->writes, 0u);
        EXPECT_EQ(last_sector, 0);
    }
}

TEST_F(MainMenu, KeysSevenToNineMakeNoTest)
{
    for (char key : {'7', '8', '9'}) {
        SCOPED_TRACE(key);
        new_disk().sector_data(0, 1)[0] = MSDOS_MARK;
        con->clear_output();
        keys(std::string(1, key));
        EXPECT_THROW(tarnwick(), KeyboardEnded);
        EXPECT_EQ(disk->accesses, 0u);
        EXPECT_EQ(output().find(MSDOS_MESSAGE), std::string::npos);
    }
}

TEST_F(MainMenu, SettingsChangeTheMenuAndExitRestoresTheStartDrive)
{
    // The directory must be there first, as only an existing one becomes a drive.
    std::string e_dir = pc_dir + "/e";
    ASSERT_EQ(mkdir(e_dir.c_str(), 0755), 0);
    std::string error;
    ASSERT_TRUE(pc_add_drive('E', e_dir, error)) << error;
    // 9 opens the settings, 2 and e choose drive E, the first X goes back to the menu and the
    // second leaves.
    keys("92eXX");
    EXPECT_EQ(tarnwick(), 0);
    EXPECT_TRUE(output().ends_with(menu('E')));
    // Drives count from A as 0, so E is 4 and C is 2: the chosen drive stays in MS_drive while the
    // current one goes back to C.
    EXPECT_EQ(MS_drive, 4);
    EXPECT_EQ(pc_getdisk(), 2);
}

TEST_F(MainMenu, ParameterTableIsInstalledForTheRunAndPutBackAtExit)
{
    // Eleven different values, so that a table put back only in part or out of order would not
    // compare equal.
    const DriveParams before = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    install_drive_params(before);
    keys("X");
    tarnwick();
    // Installing returns the table that was in force, which must be the one from before the run.
    EXPECT_EQ(install_drive_params(before), before);
}

TEST_F(MainMenu, FailingTestReadIsNotTakenForAnMsdosDisk)
{
    // Bytes left in buffer from before must not decide; the command runs
    // and its own reads report any problem.
    disk->fail_at(1, STATUS_NO_DISK);
    buffer[0] = MSDOS_MARK;
    keys("1");
    EXPECT_THROW(tarnwick(), KeyboardEnded);
    EXPECT_EQ(output().find(MSDOS_MESSAGE), std::string::npos);
}

// A disk whose writes cannot be made durable.
class UnsavableDisk : public MemoryDiskette {
public:
    // The text set here must reach the screen unchanged after "Image not saved: ".
    bool flush(std::string &error) override
    {
        error = "disk.mgt: No space left on device";
        return false;
    }
};

TEST_F(MainMenu, ImageThatCannotBeSavedAfterACommandIsReported)
{
    insert_disk(0, std::make_unique<UnsavableDisk>(), false);
    // The space answers the report. A failed save does not end the program: the menu returns and X
    // still gives status 0.
    keys("0 X");
    EXPECT_EQ(tarnwick(), 0);
    EXPECT_EQ(output(), menu() + "\nImage not saved: disk.mgt: No space left on device\nPress any key." + menu());
}

} // namespace
