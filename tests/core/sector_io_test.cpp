// Checked sector access: the cache, the address checks, every status with
// its message or question, and the retries the user asks for.
#include <cstring>

#include "core/chain.h"
#include "platform/diskette.h"
#include "support/scenario.h"

namespace {

// Drives load_sector and write_sector of one volume against a disk held in memory, with data
// passing through vol().buffer and false meaning success. A call that may ask or report takes its
// keys from a queue, so keys() comes before it and keys_left() shows whether some went unused.
// Faults are planted on the disk by access number or by address, and its read and write counters
// tell a cache hit from a disk access and a retry from a single try.
class SectorIo : public Scenario {
protected:
    // The text an acknowledge-form report prints.
    static std::string report(const std::string &text) { return "\n" + text + "\nPress any key."; }
};

TEST_F(SectorIo, SecondReadOfTheSameSectorIsServedByTheCache)
{
    EXPECT_FALSE(vol().load_sector(5, 3));
    EXPECT_FALSE(vol().load_sector(5, 3));
    EXPECT_EQ(disk->reads, 1u);
    vol().forget_cache();
    EXPECT_FALSE(vol().load_sector(5, 3));
    EXPECT_EQ(disk->reads, 2u);
}

TEST_F(SectorIo, WrittenSectorIsCachedAndLandsOnTheDisk)
{
    for (int i = 0; i < 512; ++i)
        vol().buffer[i] = static_cast<uint8_t>(i);
    EXPECT_FALSE(vol().write_sector(129, 10));
    EXPECT_FALSE(vol().load_sector(129, 10));
    EXPECT_EQ(disk->reads, 0u);
    // Byte 511 was filled with 511 mod 256, which is 255. In the image a track takes 10 * 512 =
    // 5120 bytes, so byte 1 of this sector lies at 3 * 5120 + 9 * 512 + 1 = 19969.
    EXPECT_EQ(disk->sector_data(129, 10)[511], 255);
    // Track code 129 is cylinder 1, head 1: the fourth track of the image.
    EXPECT_EQ(disk->image()[(1 * 2 + 1) * 5120 + 9 * 512 + 1], 1);
}

TEST_F(SectorIo, ReadGivesTheSectorOfEachSide)
{
    disk->sector_data(0, 1)[0] = 0x11;
    disk->sector_data(207, 10)[0] = 0x22;
    ASSERT_FALSE(vol().load_sector(207, 10));
    EXPECT_EQ(vol().buffer[0], 0x22);
    ASSERT_FALSE(vol().load_sector(0, 1));
    EXPECT_EQ(vol().buffer[0], 0x11);
}

struct AddressCase {
    uint8_t tracks, sides, t, s;
    const char *read_message, *write_message;
};

TEST_F(SectorIo, ImpossibleAddressesAreRefusedBeforeAnyDiskAccess)
{
    // Codes 128 and 168 are reported less 128, as tracks 0 and 40, but 208 and 255 are reported
    // whole. The read and write texts for a track also differ by the space before the colon.
    const AddressCase cases[] = {
        {80, 1, 128, 1, "Impossible track:0", "Impossible track :0"},
        {80, 2, 80, 1, "Impossible track:80", "Impossible track :80"},
        {80, 2, 208, 1, "Impossible track:208", "Impossible track :208"},
        {80, 2, 255, 1, "Impossible track:255", "Impossible track :255"},
        {40, 2, 40, 1, "Impossible track:40", "Impossible track :40"},
        {40, 2, 168, 1, "Impossible track:40", "Impossible track :40"},
        {80, 2, 0, 0, "Impossible sector :0", "Impossible sector :0"},
        {80, 2, 0, 11, "Impossible sector :11", "Impossible sector :11"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.t) + "," + std::to_string(c.s));
        vol().geo.tracks = c.tracks;
        vol().geo.sides = c.sides;
        con->clear_output();
        // One key for the read's report and one for the write's.
        keys("  ");
        EXPECT_TRUE(vol().load_sector(c.t, c.s));
        EXPECT_TRUE(vol().write_sector(c.t, c.s));
        EXPECT_EQ(output(), report(c.read_message) + report(c.write_message));
        EXPECT_EQ(disk->accesses, 0u);
    }
}

TEST_F(SectorIo, EveryFailingStatusHasItsReport)
{
    struct Case {
        int status;
        uint8_t t, s;
        const char *read_message, *write_message;
    };
    // The number in the general message is decimal, so status 0x20 appears as 32. A null
    // write_message skips the write.
    const Case cases[] = {
        {STATUS_BAD_SECTOR, 133, 4, "Track 133, sector 4 is corrupt.", "Track 133, sector 4 is corrupt."},
        {STATUS_BAD_TRACK, 5, 2, "Track 5 is corrupt.", "Track 5 is corrupt."},
        {STATUS_UNSUPPORTED_TRACK, 200, 9, "Track 200 is unsupported.", "Track 200 is unsupported."},
        {STATUS_NO_DISK, 0, 1, "No disk in drive.\n", "No disk in drive.\n"},
        {STATUS_NOT_FOUND, 2, 7, "biosdisk read error number 4 on track 2 sector 7.",
         "biosdisk write error number 4 on track 2 sector 7."},
        {0x20, 150, 10, "biosdisk read error number 32 on track 150 sector 10.",
         "biosdisk write error number 32 on track 150 sector 10."},
        // A write-protected status on a read is not a question.
        {STATUS_WRITE_PROTECTED, 4, 1, "biosdisk read error number 3 on track 4 sector 1.", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        // The failure set below repeats on later accesses, so each case starts with its own disk.
        new_disk();
        disk->fail_at(1, c.status, true);
        con->clear_output();
        keys(c.write_message ? "  " : " ");
        EXPECT_TRUE(vol().load_sector(c.t, c.s));
        std::string expected = report(c.read_message);
        if (c.write_message) {
            EXPECT_TRUE(vol().write_sector(c.t, c.s));
            expected += report(c.write_message);
        }
        EXPECT_EQ(output(), expected);
        EXPECT_FALSE(con->keys_left());
    }
}

TEST_F(SectorIo, FailedReadLeavesBufferAndCacheAsTheyWere)
{
    disk->sector_data(6, 6)[0] = 0x66;
    ASSERT_FALSE(vol().load_sector(6, 6));
    disk->fail_sector(0, 7, 2, STATUS_BAD_SECTOR);
    keys(" ");
    EXPECT_TRUE(vol().load_sector(7, 2));
    EXPECT_EQ(vol().buffer[0], 0x66);
    // The buffer still holds 6/6, so this load adds no read: the two counted are the first load
    // and the failed one.
    EXPECT_FALSE(vol().load_sector(6, 6));
    EXPECT_EQ(disk->reads, 2u);
}

TEST_F(SectorIo, ReportRemovesItsLinesAndPutsTheCursorBack)
{
    // Leaves the cursor on row 3, column 4. Sector 11 then gives a report without needing a
    // planted fault.
    cputs("line one\nline two\nabc");
    keys(" ");
    EXPECT_TRUE(vol().load_sector(0, 11));
    EXPECT_EQ(wherex(), 4);
    EXPECT_EQ(wherey(), 3);
    EXPECT_EQ(row(4), "");
    EXPECT_EQ(row(5), "");
}

TEST_F(SectorIo, DiskChangeAnsweredYesReadsTheTestSectorThenTheSectorAsked)
{
    disk->sector_data(9, 5)[0] = 0x95;
    disk->fail_at(1, STATUS_DISK_CHANGED);
    // The x is passed over and the question goes on waiting; a capital Y is accepted.
    keys("xY");
    EXPECT_FALSE(vol().load_sector(9, 5));
    EXPECT_EQ(vol().buffer[0], 0x95);
    EXPECT_EQ(vol().cached().track, 9);
    EXPECT_EQ(vol().cached().sector, 5);
    // The failed read, the test read of track 0 sector 1, the new read.
    EXPECT_EQ(disk->reads, 3u);
    EXPECT_EQ(output(), "\nDisk has changed. Ignore (Y/N)?\n");
}

TEST_F(SectorIo, DiskChangeAnsweredNoFails)
{
    disk->fail_at(1, STATUS_DISK_CHANGED);
    keys("n");
    EXPECT_TRUE(vol().load_sector(9, 5));
    // The test read comes before the question, so the answer N still leaves two reads: the failed
    // one and the test.
    EXPECT_EQ(disk->reads, 2u);
}

TEST_F(SectorIo, DiskChangeOnTrackZeroSectorOneIsServedByTheTestRead)
{
    disk->sector_data(0, 1)[0] = 0x42;
    disk->fail_at(1, STATUS_DISK_CHANGED);
    keys("y");
    EXPECT_FALSE(vol().load_sector(0, 1));
    EXPECT_EQ(vol().buffer[0], 0x42);
    // The test read already fetched the sector asked for, so there is no third read.
    EXPECT_EQ(disk->reads, 2u);
}

TEST_F(SectorIo, DiskChangeIgnoresAStaleCache)
{
    // The cache names (0, 1) of the disk taken out; the new disk's sector
    // must be read.
    ASSERT_FALSE(vol().load_sector(0, 1));
    disk->sector_data(0, 1)[0] = 0x77;
    disk->fail_at(2, STATUS_DISK_CHANGED);
    keys("y");
    EXPECT_FALSE(vol().load_sector(3, 3));
    // The reads are 0/1, the failed 3/3, the test of 0/1 and 3/3 again. A test answered from the
    // cache would give three.
    EXPECT_EQ(disk->reads, 4u);
    vol().forget_cache();
    ASSERT_FALSE(vol().load_sector(0, 1));
    EXPECT_EQ(vol().buffer[0], 0x77);
}

TEST_F(SectorIo, ChangedDiskThatIsMsdosIsRefusedWithoutAQuestion)
{
    // The first byte of track 0, sector 1 is what gives an MSDOS disk away, and the test read sees
    // it before a question is printed.
    disk->sector_data(0, 1)[0] = MSDOS_MARK;
    disk->fail_at(1, STATUS_DISK_CHANGED);
    keys(" ");
    EXPECT_TRUE(vol().load_sector(12, 3));
    EXPECT_EQ(output(), report("This is a MSDOS disk, not a spectrum disk!"));
    // The test read itself succeeded, yet the cache must not go on naming a sector of the refused
    // disk.
    EXPECT_TRUE(vol().cache_empty());
    EXPECT_FALSE(con->keys_left());
}

TEST_F(SectorIo, DiskThatKeepsReportingAChangeStillLetsTheUserGiveUp)
{
    disk->fail_at(1, STATUS_DISK_CHANGED, true);
    // The test read itself reports a change: asked at once (N), then the
    // question of the outer read (N).
    keys("nn");
    EXPECT_TRUE(vol().load_sector(12, 3));
    EXPECT_EQ(disk->reads, 2u);
    EXPECT_FALSE(con->keys_left());
}

TEST_F(SectorIo, DiskChangeDuringAWriteWritesTheCallersData)
{
    disk->sector_data(0, 1)[0] = 0x01;
    for (int i = 0; i < 512; ++i)
        vol().buffer[i] = static_cast<uint8_t>(0xA0 ^ i);
    // The failed access is the write itself. The test read that follows must not cost the caller
    // the data waiting in the buffer, whose first byte, 0xA0, differs from the 0x01 on track 0.
    disk->fail_at(1, STATUS_DISK_CHANGED);
    keys("Y");
    EXPECT_FALSE(vol().write_sector(40, 8));
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(disk->sector_data(40, 8)[i], static_cast<uint8_t>(0xA0 ^ i));
    EXPECT_EQ(disk->reads, 1u);
    EXPECT_EQ(disk->writes, 2u);
    // The cache names the sector written last, not the 0/1 of the test read.
    EXPECT_EQ(vol().cached().track, 40);
    EXPECT_EQ(vol().cached().sector, 8);
}

TEST_F(SectorIo, DiskChangeDuringAWriteToAnMsdosDiskWritesNothing)
{
    disk->sector_data(0, 1)[0] = MSDOS_MARK;
    disk->fail_at(1, STATUS_DISK_CHANGED);
    std::memset(vol().buffer, 0x5A, 512);
    keys(" ");
    EXPECT_TRUE(vol().write_sector(40, 8));
    EXPECT_EQ(output(), report("This is a MSDOS disk, not a spectrum disk!"));
    EXPECT_EQ(disk->sector_data(40, 8)[0], 0);
    // The caller's data outlives the refusal, although a test read took place in between.
    EXPECT_EQ(vol().buffer[0], 0x5A);
    EXPECT_TRUE(vol().cache_empty());
}

TEST_F(SectorIo, DiskChangeDuringAWriteAnsweredNoLeavesTheCacheEmpty)
{
    disk->fail_at(1, STATUS_DISK_CHANGED);
    keys("N");
    EXPECT_TRUE(vol().write_sector(40, 8));
    EXPECT_TRUE(vol().cache_empty());
    // The one write counted is the attempt that failed; N prevents a second.
    EXPECT_EQ(disk->writes, 1u);
}

TEST_F(SectorIo, WriteProtectedDiskAsksAndTriesAgainOnYes)
{
    disk->fail_at(1, STATUS_WRITE_PROTECTED);
    std::memset(vol().buffer, 0x33, 512);
    // The q is ignored. The planted fault strikes once, so the attempt after Y succeeds.
    keys("qY");
    EXPECT_FALSE(vol().write_sector(20, 2));
    EXPECT_EQ(disk->sector_data(20, 2)[0], 0x33);
    EXPECT_EQ(output(), "\n\nDisk is write-protected. Try again (Y/N)?\n");
    EXPECT_EQ(disk->writes, 2u);
}

TEST_F(SectorIo, WriteProtectedDiskAnsweredNoFails)
{
    disk->write_protected = true;
    // Protection stays on, so each y leads to another failed write and a new question: three
    // writes before the n ends it.
    keys("yyn");
    EXPECT_TRUE(vol().write_sector(20, 2));
    EXPECT_EQ(disk->writes, 3u);
    EXPECT_EQ(disk->sector_data(20, 2)[0], 0);
}

TEST_F(SectorIo, WriteProtectQuestionLeavesOneEmptyLineBehind)
{
    cputs("abc");
    disk->write_protected = true;
    keys("n");
    EXPECT_TRUE(vol().write_sector(20, 2));
    // The cursor began on row 1, column 4, and ends one row lower in the same column.
    EXPECT_EQ(wherey(), 2);
    EXPECT_EQ(wherex(), 4);
    EXPECT_EQ(row(1), "abc");
}

TEST_F(SectorIo, EmptyDriveReportsNoDisk)
{
    bay.insert(0, nullptr, false);
    keys(" ");
    EXPECT_TRUE(vol().load_sector(4, 1));
    // This message carries its own line end, so an empty line stands before the key prompt.
    EXPECT_EQ(output(), report("No disk in drive.\n"));
}

TEST_F(SectorIo, DriveBIsUsedWhenSelected)
{
    auto b = std::make_unique<MemoryDiskette>();
    // The bay takes ownership in the insert below, so the plain pointer is taken first; it is
    // valid while the disk stays in the bay.
    MemoryDiskette *disk_b = b.get();
    bay.insert(1, std::move(b), false);
    vol().drive = 1;
    vol().buffer[0] = 0xBB;
    EXPECT_FALSE(vol().write_sector(4, 1));
    EXPECT_EQ(disk_b->sector_data(4, 1)[0], 0xBB);
    EXPECT_EQ(disk->writes, 0u);
}

} // namespace
