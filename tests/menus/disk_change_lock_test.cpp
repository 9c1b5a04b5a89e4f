// F2 and image locks: the new image is locked before the old one is let
// go, an image in use elsewhere stays out, and the image in the drive can
// be put in again.
#include <memory>
#include <string>
#include <vector>

#include "core/chain.h"
#include "platform/disk_image.h"
#include "platform/diskette.h"
#include "platform/image_lock.h"
#include "menus/shell.h"
#include "support/scenario.h"

namespace {

// Runs the program's main menu in process with scripted keys and checks which image files are
// locked before and after an F2 change. A test puts an image in drive A:, queues the F2 key, a
// path and X, and lets tarnwick() run until X ends it. It then compares the disk object in the bay
// and probes the files with locked(). SetUp() installs the F2 handler after the base fixture,
// whose session it needs.
class DiskChangeLock : public Scenario {
protected:
    void SetUp() override
    {
        Scenario::SetUp();
        install_disk_change(session());
    }
    // A blank .mgt image in drive A:, opened as the program opens one.
    std::string insert_image(const std::string &name)
    {
        std::string path = image(name);
        std::string error;
        auto d = open_disk_image(path, "", error);
        EXPECT_NE(d, nullptr) << error;
        bay.insert(0, std::move(d), false);
        return path;
    }
    std::string image(const std::string &name)
    {
        // 80 cylinders x 2 sides x 5120 bytes a track = 819200, one of the lengths a raw image may
        // have.
        write_pc_file(name, std::vector<uint8_t>(819200, 0));
        return pc_path(name);
    }
    static std::string f2(const std::string &path) { return "\x1bOQ" + path + "\n"; }
    static bool locked(const std::string &path)
    {
        std::string error;
        // Any refusal counts as locked, since the reason in error is dropped; the file must
        // therefore exist for the answer to mean anything.
        return ImageLock::take(path, false, error) == nullptr;
    }
};

TEST_F(DiskChangeLock, TheNewImageIsLockedAndTheOldOneFreed)
{
    std::string old_path = insert_image("old.mgt");
    std::string new_path = image("new.mgt");
    // Shows that an open disk holds its lock, without which the reversed pair after the change
    // would prove nothing.
    EXPECT_TRUE(locked(old_path));
    EXPECT_FALSE(locked(new_path));
    keys(f2(new_path) + "X");
    EXPECT_EQ(tarnwick(session()), 0);
    ASSERT_NE(bay.disk_in(0), nullptr);
    EXPECT_EQ(bay.disk_in(0)->name(), new_path);
    EXPECT_TRUE(locked(new_path));
    EXPECT_FALSE(locked(old_path));
}

TEST_F(DiskChangeLock, AnImageInUseByAnotherProgramStaysOutAndTheOldOneIn)
{
    std::string old_path = insert_image("old.mgt");
    Diskette *old_disk = bay.disk_in(0);
    std::string busy = image("busy.mgt");
    std::string error;
    // Stands in for the other program, so it has to stay in scope until the menu has run.
    auto other = ImageLock::take(busy, true, error);
    ASSERT_NE(other, nullptr) << error;
    keys(f2(busy) + "X");
    EXPECT_EQ(tarnwick(session()), 0);
    EXPECT_EQ(bay.disk_in(0), old_disk);
    EXPECT_NE(con->notices_given().find(busy + ": in use by another program"), std::string::npos);
    EXPECT_TRUE(locked(old_path));
}

TEST_F(DiskChangeLock, TheImageInTheDriveCanBePutInAgain)
{
    std::string path = insert_image("same.mgt");
    Diskette *in_drive = bay.disk_in(0);
    keys(f2(path) + "X");
    EXPECT_EQ(tarnwick(session()), 0);
    EXPECT_EQ(bay.disk_in(0), in_drive);
    EXPECT_EQ(con->notices_given().find("in use"), std::string::npos);
    uint8_t data[512];
    // Though the disk object is the same, putting it in again counts as a change: the first read
    // reports it and the second succeeds.
    EXPECT_EQ(bay.biosdisk(BIOS_READ, 0, 0, 0, 1, 1, data), STATUS_DISK_CHANGED);
    EXPECT_EQ(bay.biosdisk(BIOS_READ, 0, 0, 0, 1, 1, data), STATUS_OK);
}

} // namespace
