// The disk layout helpers: where each directory entry lies, the big-endian
// sector count and the 32-bit opentype length.
#include <gtest/gtest.h>

#include "core/layout.h"

namespace {

// Checks the pure layout arithmetic without a disk; the field tests look at single bytes as well
// as the value read back, so matching mistakes in setter and getter would still show.
TEST(EntryPosition, FollowsTheDirectoryOrder)
{
    // Entry numbers start at 1. Two entries share a sector and ten sectors make a track, so entry
    // 21, with 20 before it, opens track 1.
    const struct {
        unsigned n;
        uint8_t track, sector;
        unsigned offset;
    } cases[] = {
        {1, 0, 1, 0}, {2, 0, 1, 256}, {3, 0, 2, 0}, {20, 0, 10, 256}, {21, 1, 1, 0}, {80, 3, 10, 256},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(entry_track(c.n), c.track);
        EXPECT_EQ(entry_sector(c.n), c.sector);
        EXPECT_EQ(entry_offset(c.n), c.offset);
    }
}

TEST(EntryFields, SectorCountIsHighByteFirst)
{
    uint8_t e[entry::SIZE] = {};
    set_entry_sectors(e, 300);
    EXPECT_EQ(e[entry::SECTORS_HI], 0x01);
    EXPECT_EQ(e[entry::SECTORS_LO], 0x2C);
    EXPECT_EQ(entry_sectors(e), 300u);
}

TEST(EntryFields, OpentypeLengthIsSplitOverFourBytes)
{
    uint8_t e[entry::SIZE] = {};
    set_opentype_length(e, 70000);
    // 70000 is 0x00011170: the low word comes second, at 212, and each word has its low byte
    // first.
    EXPECT_EQ(e[212], 0x70);
    EXPECT_EQ(e[213], 0x11);
    EXPECT_EQ(e[210], 0x01);
    EXPECT_EQ(e[211], 0x00);
    EXPECT_EQ(opentype_length(e), 70000u);
    set_opentype_length(e, 0xA1B2C3D4);
    EXPECT_EQ(opentype_length(e), 0xA1B2C3D4u);
    EXPECT_EQ(e[211], 0xA1);
}

} // namespace
