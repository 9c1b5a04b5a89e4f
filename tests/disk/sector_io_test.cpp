// Checked sector access: the cache, the address checks and each status.
#include "disk/disk.h"
#include "support/scenario.h"

namespace {

class SectorIo : public Scenario {};

TEST_F(SectorIo, SecondReadOfTheSameSectorIsServedByTheCache)
{
    EXPECT_EQ(load_sector(5, 3), 0);
    EXPECT_EQ(load_sector(5, 3), 0);
    EXPECT_EQ(disk->reads, 1u);
    // Zeroing last_sector drops the cached match, so the same address goes to the disk again.
    last_sector = 0;
    EXPECT_EQ(load_sector(5, 3), 0);
    EXPECT_EQ(disk->reads, 2u);
}

TEST_F(SectorIo, WrittenSectorIsCachedAndLandsOnTheDisk)
{
    for (int i = 0; i < 512; ++i)
        buffer[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(write_sector(129, 10), 0);
    EXPECT_EQ(load_sector(129, 10), 0);
    EXPECT_EQ(disk->reads, 0u);
    EXPECT_EQ(disk->sector_data(129, 10)[511], 255);
    // Track 129 is side 1, track 1. Sides alternate in the image, so three 5120-byte tracks
    // precede it; sector 10 starts 4608 bytes further, and offset 19969 holds pattern byte 1.
    EXPECT_EQ(disk->image()[(1 * 2 + 1) * 5120 + 9 * 512 + 1], 1);
}
} // namespace
