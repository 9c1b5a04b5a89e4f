// F2 with the name of an image that does not exist: the question, Y makes
// the blank disk of the name's kind and puts it in; no makes nothing.
#include <sys/stat.h>

#include "platform/diskette.h"
#include "menus/shell.h"
#include "support/scenario.h"

namespace {

// Each test types an image path at the F2 prompt from the main menu, then checks the drive, the PC
// folder and the notices.
class DiskMake : public Scenario {
protected:
    void SetUp() override
    {
        Scenario::SetUp();
        install_disk_change(session());
    }
    static std::string f2(const std::string &path) { return "\x1bOQ" + path + "\n"; }
    // Gives -1 when stat fails, so a test can tell a file that was never made from an empty one,
    // whose size is 0.
    off_t size_of(const std::string &path)
    {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
    }
};

TEST_F(DiskMake, YMakesTheBlankDiskOfTheNamesKindAndPutsItIn)
{
    for (const char *name : {"games.mgt", "games.img", "games.dsk"}) {
        SCOPED_TRACE(name);
        const std::string path = pc_path(name);
        // Y answers the question and X then leaves the main menu, so tarnwick returns 0 with no
        // key over.
        keys(f2(path) + "Y" "X");
        EXPECT_EQ(tarnwick(session()), 0);
        EXPECT_FALSE(con->keys_left());
        EXPECT_NE(con->notices_given().find(path + " does not exist. Make it as a blank disk (Y/N)?"),
                  std::string::npos);
        ASSERT_NE(bay.disk_in(0), nullptr);
        EXPECT_EQ(bay.disk_in(0)->name(), path);
        // A .dsk file carries headers beside the sectors, so only the raw kinds have the exact
        // length: 80 tracks * 2 sides * 10 sectors * 512 bytes = 819200.
        if (std::string(name) != "games.dsk") {
            EXPECT_EQ(size_of(path), 819200);
        }
        uint8_t data[512];
        // The first read only reports the change; the second must reach side 1, track 79, sector
        // 10, the last sector of the disk.
        EXPECT_EQ(bay.biosdisk(BIOS_READ, 0, 0, 79, 1, 10, data), STATUS_DISK_CHANGED);
        EXPECT_EQ(bay.biosdisk(BIOS_READ, 0, 1, 79, 10, 1, data), STATUS_OK);
    }
}

TEST_F(DiskMake, NoOrAFailedMakeLeavesTheDiskIn)
{
    // The first two answers decline, by N and by Escape; the other two accept, but the making
    // fails, on an unknown extension and on a folder that does not exist.
    const struct {
        std::string name, answer, told;
    } cases[] = {
        {"no.mgt", "N", "no.mgt: No such file or directory"},
        {"esc.mgt", "\x1b", "esc.mgt: No such file or directory"},
        {"odd.xyz", "Y", "odd.xyz: unknown kind of disk image"},
        {"nodir/x.mgt", "Y", "nodir/x.mgt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        keys(f2(pc_path(c.name)) + c.answer + "X");
        EXPECT_EQ(tarnwick(session()), 0);
        EXPECT_FALSE(con->keys_left());
        EXPECT_EQ(bay.disk_in(0), disk);
        // Holds after a Y as well: a failed make leaves no file behind.
        EXPECT_EQ(size_of(pc_path(c.name)), -1);
        EXPECT_NE(con->notices_given().find(c.told), std::string::npos) << con->notices_given();
    }
}

} // namespace
