// A floppy read a track at a time: one request for the 10 sectors of a
// track, kept until the command ends, writes kept with it, and a track
// that cannot be read whole read sector by sector with each status.
#include "platform/track_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/memory_diskette.h"

namespace {

// A disk in memory that counts its requests: whole tracks and sectors.
class CountingDisk : public TrackDiskette {
public:
    int read(int head, int cylinder, int sector, uint8_t *data) override
    {
        ++sector_reads;
        return disk.read(head, cylinder, sector, data);
    }
    int read_track(int head, int cylinder, uint8_t *data) override
    {
        ++track_reads;
        for (int s = 1; s <= SECTORS_PER_TRACK; ++s)
            if (int status = disk.read(head, cylinder, s, data + (s - 1) * SECTOR_BYTES))
                return status;
        return STATUS_OK;
    }
    int write(int head, int cylinder, int sector, const uint8_t *data) override
    {
        return disk.write(head, cylinder, sector, data);
    }
    int format_track(int head, int cylinder, const uint8_t *fields) override
    {
        return disk.format_track(head, cylinder, fields);
    }
    int cylinders() const override { return disk.cylinders(); }
    int heads() const override { return disk.heads(); }
    std::string name() const override { return "counting"; }

    MemoryDiskette disk;
    unsigned track_reads = 0, sector_reads = 0;
};

struct Cached {
    Cached()
    {
        auto d = std::make_unique<CountingDisk>();
        disk = d.get();
        for (size_t i = 0; i < disk->disk.image().size(); ++i)
            disk->disk.image()[i] = static_cast<uint8_t>(i * 13 + i / 512);
        cache = std::make_unique<TrackCache>(std::move(d));
    }
    // Sector s of (cylinder, head) as the cache gives it.
    std::vector<uint8_t> read(int head, int cylinder, int s, int expect = STATUS_OK)
    {
        std::vector<uint8_t> data(SECTOR_BYTES);
        EXPECT_EQ(cache->read(head, cylinder, s, data.data()), expect) << cylinder << "/" << head << "/" << s;
        return data;
    }
    std::vector<uint8_t> on_disk(int head, int cylinder, int s)
    {
        const uint8_t *at = disk->disk.image().data() + disk->disk.offset(head, cylinder, s);
        return {at, at + SECTOR_BYTES};
    }
    CountingDisk *disk;
    std::unique_ptr<TrackCache> cache;
};

TEST(TrackCache, ATrackIsOneRequestKeptUntilTheCommandEnds)
{
    Cached c;
    for (int pass = 0; pass < 2; ++pass)
        for (int s = 1; s <= SECTORS_PER_TRACK; ++s)
            EXPECT_EQ(c.read(1, 3, s), c.on_disk(1, 3, s));
    EXPECT_EQ(c.disk->track_reads, 1u);
    EXPECT_EQ(c.disk->sector_reads, 0u);
    c.read(0, 3, 1); // the other side is another track
    EXPECT_EQ(c.disk->track_reads, 2u);
    // The end of a command, a reset or a change of media: read again.
    std::string error;
    ASSERT_TRUE(c.cache->flush(error));
    c.read(1, 3, 2);
    EXPECT_EQ(c.disk->track_reads, 3u);
    c.cache->reset();
    c.read(1, 3, 2);
    EXPECT_EQ(c.disk->track_reads, 4u);
    c.cache->set_media(79, 10);
    c.read(1, 3, 2);
    EXPECT_EQ(c.disk->track_reads, 5u);
}

TEST(TrackCache, WritesGoToTheDiskAndIntoTheKeptTrack)
{
    Cached c;
    c.read(0, 7, 1);
    std::vector<uint8_t> mine(SECTOR_BYTES, 0x5A);
    ASSERT_EQ(c.cache->write(0, 7, 4, mine.data()), STATUS_OK);
    EXPECT_EQ(c.on_disk(0, 7, 4), mine);
    EXPECT_EQ(c.read(0, 7, 4), mine);
    EXPECT_EQ(c.disk->track_reads, 1u);
    // A write that fails leaves the sector unknown: the track is read again.
    c.disk->disk.write_protected = true;
    EXPECT_EQ(c.cache->write(0, 7, 5, mine.data()), STATUS_WRITE_PROTECTED);
    c.disk->disk.write_protected = false;
    EXPECT_EQ(c.read(0, 7, 5), c.on_disk(0, 7, 5));
    EXPECT_EQ(c.disk->track_reads, 2u);
    // A formatted track reads as the disk has it now.
    uint8_t fields[40] = {};
    ASSERT_EQ(c.cache->format_track(0, 7, fields), STATUS_OK);
    EXPECT_EQ(c.read(0, 7, 4), std::vector<uint8_t>(SECTOR_BYTES, 0));
    EXPECT_EQ(c.disk->track_reads, 3u);
}

TEST(TrackCache, ATrackThatCannotBeReadWholeIsReadASectorAtATime)
{
    Cached c;
    c.disk->disk.fail_sector(1, 20, 6, STATUS_BAD_SECTOR);
    EXPECT_EQ(c.read(1, 20, 2), c.on_disk(1, 20, 2));
    c.read(1, 20, 6, STATUS_BAD_SECTOR);
    EXPECT_EQ(c.read(1, 20, 7), c.on_disk(1, 20, 7));
    EXPECT_EQ(c.disk->sector_reads, 3u);
    // An address outside the disk is the disk's to answer.
    c.read(0, 80, 1, STATUS_NOT_FOUND);
    c.read(0, 1, 11, STATUS_NOT_FOUND);
}

} // namespace
