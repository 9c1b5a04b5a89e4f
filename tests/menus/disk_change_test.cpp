// F2: another image into the current drive, reported as a changed disk.
#include <fstream>
#include <vector>

#include "core/chain.h"
#include "platform/disk_image.h"
#include "platform/diskette.h"
#include "menus/copy_to_pc.h"
#include "menus/shell.h"
#include "support/scenario.h"
#include "support/topc_disk.h"

namespace {

class DiskChange : public Scenario {
protected:
    void SetUp() override
    {
        Scenario::SetUp();
        install_disk_change(session());
    }
    // A raw .mgt image in the scratch directory whose track 0, sector 1
    // starts with `first` and whose track 5, sector 1 with `mark`.
    std::string image(const std::string &name, uint8_t first, uint8_t mark)
    {
        std::vector<uint8_t> bytes(819200, 0);
        bytes[0] = first;
        bytes[5 * 2 * 5120] = mark;
        write_pc_file(name, bytes);
        return pc_path(name);
    }
    static std::string f2(const std::string &path) { return "\x1bOQ" + path + "\n"; }
};

TEST_F(DiskChange, NewImageIsReportedAsChangedOnce)
{
    std::string path = image("new.mgt", 0, 0x55);
    keys(f2(path) + "X");
    EXPECT_EQ(tarnwick(session()), 0);
    ASSERT_NE(bay.disk_in(0), nullptr);
    EXPECT_EQ(bay.disk_in(0)->name(), path);
    uint8_t data[512];
    EXPECT_EQ(bay.biosdisk(BIOS_READ, 0, 0, 5, 1, 1, data), STATUS_DISK_CHANGED);
    EXPECT_EQ(bay.biosdisk(BIOS_READ, 0, 0, 5, 1, 1, data), STATUS_OK);
    EXPECT_EQ(data[0], 0x55);
    // The dialogue leaves the program's screen and output as they were.
    EXPECT_EQ(output().find('\f', 1), std::string::npos);
    EXPECT_EQ(row(1), "                                    TARNWICK");
    EXPECT_EQ(row(25), "");
}

TEST_F(DiskChange, EmptyAnswerOrBadImageLeavesTheDiskIn)
{
    std::string bad = pc_path("short.mgt");
    write_pc_file("short.mgt", std::string(1000, '\0'));
    keys(f2("") + f2("   ") + f2(bad) + f2(pc_path("missing.mgt")) + "X");
    EXPECT_EQ(tarnwick(session()), 0);
    EXPECT_EQ(bay.disk_in(0), disk);
    uint8_t data[512];
    EXPECT_EQ(bay.biosdisk(BIOS_READ, 0, 0, 0, 1, 1, data), STATUS_OK);
    const std::string &n = con->notices_given();
    EXPECT_NE(n.find("short.mgt: a raw disk image must be 819200, 409600 or 204800 bytes long, not 1000"),
              std::string::npos);
    EXPECT_NE(n.find("missing.mgt: No such file or directory"), std::string::npos);
}

TEST_F(DiskChange, ChangeInsideACommandRunsTheDiskChangeQuestion)
{
    // The sector cache holds track 5, sector 1 of the first disk.
    disk->sector_data(5, 1)[0] = 0x11;
    ASSERT_FALSE(vol().load_sector(5, 1));
    std::string path = image("second.mgt", 0, 0x22);
    keys(f2(path) + " " + "Y");
    getch();
    EXPECT_FALSE(vol().load_sector(5, 1));
    EXPECT_EQ(vol().buffer[0], 0x22);
    EXPECT_EQ(output(), "\nDisk has changed. Ignore (Y/N)?\n");
}

TEST_F(DiskChange, ChangeToAnMsdosDiskIsFoundByTheMenuTest)
{
    std::string path = image("pc.mgt", MSDOS_MARK, 0);
    keys(f2(path) + "1 X");
    EXPECT_EQ(tarnwick(session()), 0);
    EXPECT_NE(output().find("\nThis is a MSDOS disk!\nPress any key to continue."), std::string::npos);
}

TEST_F(DiskChange, DiskInTheOtherDriveIsNotTakenTwice)
{
    std::string path = image("b.mgt", 0, 0);
    std::string error;
    bay.insert(1, open_disk_image(path, "", error), false);
    keys(f2(path) + "X");
    EXPECT_EQ(tarnwick(session()), 0);
    EXPECT_EQ(bay.disk_in(0), disk);
    EXPECT_NE(con->notices_given().find("b.mgt is in drive B: already"), std::string::npos);
}

TEST_F(DiskChange, ChangeAtTheNamePromptOfACopyIsAskedAboutBeforeTheCopyReads)
{
    // The text-or-code look at an opentype file reads it before the copy
    // does; the change it comes upon is still the copy's to ask about.
    DiskBuilder files{*disk};
    files.add_opentype(1, "NOTE", Bytes(600, 'a'));
    std::vector<uint8_t> other(819200, 'b');
    write_pc_file("other.mgt", other);
    keys("\rx" + f2(pc_path("other.mgt")) + "\rXN" + " ");
    spec_to_pc(session());
    EXPECT_NE(output().find("\nDisk has changed. Ignore (Y/N)?\n"), std::string::npos);
    EXPECT_NE(output().find("0 files copied, 0 skipped, 1 failed."), std::string::npos);
    // Nothing of the other disk's bytes reached the PC.
    EXPECT_EQ(read_pc_file("NOTE"), Bytes());
    EXPECT_FALSE(con->keys_left());
}

TEST_F(DiskChange, ChangeGoesIntoTheCurrentDrive)
{
    std::string path = image("b.mgt", 0, 0x0B);
    vol().drive = 1;
    keys(f2(path));
    EXPECT_THROW(getch(), KeyboardEnded);
    ASSERT_NE(bay.disk_in(1), nullptr);
    EXPECT_EQ(bay.disk_in(1)->name(), path);
    EXPECT_EQ(bay.disk_in(0), disk);
}

} // namespace
