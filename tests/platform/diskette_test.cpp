// The two drives behind bay.biosdisk(): empty drives, the changed-disk status
// after a swap, dispatch of the commands, and the parameter table.
#include <gtest/gtest.h>

#include "platform/diskette.h"
#include "platform/memory_diskette.h"

namespace {

// Checks that biosdisk() finds the disk by its drive number, answers for an empty drive, and gives
// the changed-disk status once after a swap. A test that needs a disk moves a MemoryDiskette into
// the bay, sends commands through the bay, and looks at the returned status, the shared sector
// buffer or the disk's own bytes and counters. The bay owns a disk once it is inserted, so the
// tests take a raw pointer before the move.
class Drives : public ::testing::Test {
protected:
    DriveBay bay;
    uint8_t data[SECTOR_BYTES] = {};
};

// A reset needs no disk and succeeds on an empty drive. Drive 2 is past the two drives, so it is a
// bad command and not an empty drive.
TEST_F(Drives, EmptyDriveAnswersNoDisk)
{
    EXPECT_EQ(bay.biosdisk(BIOS_READ, 0, 0, 0, 1, 1, data), STATUS_NO_DISK);
    EXPECT_EQ(bay.biosdisk(BIOS_WRITE, 1, 0, 0, 1, 1, data), STATUS_NO_DISK);
    EXPECT_EQ(bay.biosdisk(BIOS_RESET, 0, 0, 0, 0, 0, nullptr), STATUS_OK);
    EXPECT_EQ(bay.biosdisk(BIOS_READ, 2, 0, 0, 1, 1, data), STATUS_BAD_COMMAND);
}

TEST_F(Drives, ASwappedDiskReportsTheChangeOnceAtItsFirstTransfer)
{
    auto d = std::make_unique<MemoryDiskette>();
    d->sector_data(0, 1)[0] = 0x5C;
    MemoryDiskette *disk = d.get();
    bay.insert(0, std::move(d), true);
    // Reset and media type are no transfer: the change stays pending.
    EXPECT_EQ(bay.biosdisk(BIOS_RESET, 0, 0, 0, 0, 0, nullptr), STATUS_OK);
    EXPECT_EQ(bay.biosdisk(BIOS_SET_MEDIA, 0, 0, 79, 10, 0, nullptr), STATUS_OK);
    EXPECT_EQ(bay.biosdisk(BIOS_READ, 0, 0, 0, 1, 1, data), STATUS_DISK_CHANGED);
    // The bay answered without passing the read on, so the caller must send the same command again
    // to get its data.
    EXPECT_EQ(disk->reads, 0u);
    EXPECT_EQ(bay.biosdisk(BIOS_READ, 0, 0, 0, 1, 1, data), STATUS_OK);
    EXPECT_EQ(data[0], 0x5C);
    bay.mark_changed(0);
    EXPECT_EQ(bay.biosdisk(BIOS_WRITE, 0, 0, 0, 1, 1, data), STATUS_DISK_CHANGED);
    EXPECT_EQ(bay.biosdisk(BIOS_WRITE, 0, 0, 0, 1, 1, data), STATUS_OK);
}

TEST_F(Drives, CommandsReachTheDiskOfTheirDrive)
{
    auto a = std::make_unique<MemoryDiskette>();
    auto b = std::make_unique<MemoryDiskette>(40, 1);
    MemoryDiskette *disk_a = a.get(), *disk_b = b.get();
    bay.insert(0, std::move(a), false);
    bay.insert(1, std::move(b), false);
    data[0] = 0xB1;
    EXPECT_EQ(bay.biosdisk(BIOS_WRITE, 1, 0, 39, 10, 1, data), STATUS_OK);
    EXPECT_EQ(disk_b->sector_data(39, 10)[0], 0xB1);
    // Disk b was made with 40 cylinders and one head, so nothing is found on head 1.
    EXPECT_EQ(bay.biosdisk(BIOS_READ, 1, 1, 0, 1, 1, data), STATUS_NOT_FOUND);
    uint8_t fields[40] = {};
    // Side 1 adds 128 to the cylinder number: 130 is head 1, cylinder 2, the track formatted next.
    // The format must clear this byte.
    disk_a->sector_data(130, 4)[0] = 1;
    EXPECT_EQ(bay.biosdisk(BIOS_FORMAT, 0, 1, 2, 1, 10, fields), STATUS_OK);
    EXPECT_EQ(disk_a->sector_data(130, 4)[0], 0);
    EXPECT_EQ(bay.biosdisk(BIOS_VERIFY, 0, 1, 2, 1, 10, fields), STATUS_OK);
    EXPECT_EQ(disk_a->formats, 1u);
    EXPECT_EQ(disk_a->verifies, 1u);
    EXPECT_EQ(bay.biosdisk(0x7F, 0, 0, 0, 1, 1, data), STATUS_BAD_COMMAND);
}

// The count for fail_at() runs on over reads and writes and does not restart when it is set again.
// After three reads, a failure set at 4 hits the very next command, and with true it stays for the
// one after.
TEST_F(Drives, MemoryDisketteAnswersInjectedStatuses)
{
    auto d = std::make_unique<MemoryDiskette>();
    MemoryDiskette *disk = d.get();
    bay.insert(0, std::move(d), false);
    disk->fail_at(2, STATUS_BAD_TRACK);
    EXPECT_EQ(bay.biosdisk(BIOS_READ, 0, 0, 0, 1, 1, data), STATUS_OK);
    EXPECT_EQ(bay.biosdisk(BIOS_READ, 0, 0, 0, 1, 1, data), STATUS_BAD_TRACK);
    EXPECT_EQ(bay.biosdisk(BIOS_READ, 0, 0, 0, 1, 1, data), STATUS_OK);
    disk->fail_at(4, 0x31, true);
    EXPECT_EQ(bay.biosdisk(BIOS_READ, 0, 0, 0, 1, 1, data), 0x31);
    EXPECT_EQ(bay.biosdisk(BIOS_WRITE, 0, 0, 0, 1, 1, data), 0x31);
    disk->fail_at(0, 0);
    disk->fail_sector(1, 3, 4, STATUS_BAD_SECTOR);
    EXPECT_EQ(bay.biosdisk(BIOS_READ, 0, 1, 3, 4, 1, data), STATUS_BAD_SECTOR);
    EXPECT_EQ(bay.biosdisk(BIOS_READ, 0, 1, 3, 5, 1, data), STATUS_OK);
}

// The second install puts the old table back and must return exactly the bytes that the first one
// put in.
TEST_F(Drives, InstallingAParameterTableGivesBackThePreviousOne)
{
    const DriveParams mine = {0xDF, 0x02, 0x25, 0x02, 0x0A, 0x02, 0xFF, 0x2E, 0x00, 0x0F, 0x08};
    DriveParams old = bay.install_params(mine);
    EXPECT_EQ(bay.install_params(old), mine);
}

} // namespace
