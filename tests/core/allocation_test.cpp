// Sector allocation maps: which addresses are data sectors, their bits,
// and the first free sector of the disk map.
#include <cstring>

#include "core/chain.h"
#include "support/scenario.h"

namespace {

class Allocation : public Scenario {
protected:
    void SetUp() override
    {
        Scenario::SetUp();
        std::memset(vol().map, 0, sizeof vol().map);
    }
    // The bit that set_sec sets for (t, s) on an empty map, or -1.
    int bit(uint8_t t, uint8_t s)
    {
        uint8_t map[MAP_BYTES] = {};
        if (set_sec(vol().geo, map, t, s, 1))
            return -1;
        for (int b = 0; b < MAP_BITS; ++b)
            if (map[b / 8] & (1 << (b % 8)))
                return b;
        return -2;
    }
    // get_sec's answer: 0 with the sector in `ret`, or 1.
    SectorAddr ret;
    int get_sec() { return vol().get_sec(ret) ? 1 : 0; }
};

TEST_F(Allocation, DataSectorsAndTheirBits)
{
    const struct {
        uint8_t tracks, sides, dir;
        uint8_t t, s;
        int bit;
    } cases[] = {
        {80, 2, 4, 4, 1, 0},      {80, 2, 4, 79, 10, 759},  {80, 2, 4, 128, 1, 760}, {80, 2, 4, 207, 10, 1559},
        {80, 2, 4, 5, 3, 12},     {80, 2, 4, 3, 1, -1},     {80, 2, 4, 80, 1, -1},   {80, 2, 4, 127, 5, -1},
        {80, 2, 4, 208, 1, -1},   {80, 2, 4, 4, 0, -1},     {80, 2, 4, 4, 11, -1},   {80, 2, 4, 255, 10, -1},
        {40, 2, 4, 128, 1, 360},  {40, 2, 4, 39, 10, 359},  {40, 2, 4, 40, 1, -1},   {40, 2, 4, 127, 1, -1},
        {40, 2, 4, 167, 10, 759}, {40, 2, 4, 168, 1, -1},
        // Side-1 codes count whatever the number of sides says.
        {80, 1, 4, 128, 1, 760},
        // No directory tracks: track 207, sector 10 would be bit 1599.
        {80, 2, 0, 0, 1, 0},      {80, 2, 0, 207, 10, -1},  {80, 2, 0, 203, 10, 1559}, {80, 2, 5, 207, 10, 1549},
        // More directory tracks than a side has: side-1 tracks below
        // them are not data sectors and never reach outside the map.
        {40, 2, 50, 128, 1, -1},  {40, 2, 50, 137, 10, -1}, {40, 2, 50, 138, 1, 0},
    };
    for (const auto &c : cases) {
        vol().geo.tracks = c.tracks;
        vol().geo.sides = c.sides;
        vol().geo.dir_size = c.dir;
        EXPECT_EQ(bit(c.t, c.s), c.bit) << int(c.tracks) << "x" << int(c.sides) << " dir " << int(c.dir) << ": "
                                        << int(c.t) << "/" << int(c.s);
        uint8_t full[MAP_BYTES];
        std::memset(full, 0xFF, sizeof full);
        uint8_t empty[MAP_BYTES] = {};
        EXPECT_EQ(sector_used(vol().geo, full, c.t, c.s), c.bit < 0 ? -1 : 1);
        EXPECT_EQ(sector_used(vol().geo, empty, c.t, c.s), c.bit < 0 ? -1 : 0);
    }
}

TEST_F(Allocation, EveryAddressOfAStandardDiskHasItsOwnBit)
{
    uint8_t map[MAP_BYTES] = {};
    int data = 0;
    for (int t = 0; t < 256; ++t)
        for (int s = 0; s < 256; ++s) {
            int used = sector_used(vol().geo, map, static_cast<uint8_t>(t), static_cast<uint8_t>(s));
            if (used < 0)
                continue;
            ASSERT_EQ(used, 0) << t << "/" << s; // no two addresses share a bit
            ASSERT_EQ(set_sec(vol().geo, map, static_cast<uint8_t>(t), static_cast<uint8_t>(s), 1), 0);
            ++data;
        }
    EXPECT_EQ(data, 1560);
    for (uint8_t b : map)
        EXPECT_EQ(b, 0xFF);
}

TEST_F(Allocation, SetSecChangesOnlyItsBit)
{
    uint8_t map[MAP_BYTES];
    std::memset(map, 0x5A, sizeof map);
    EXPECT_EQ(set_sec(vol().geo, map, 4, 1, 5), 0); // bit 0
    EXPECT_EQ(map[0], 0x5B);
    EXPECT_EQ(sector_used(vol().geo, map, 4, 1), 1);
    EXPECT_EQ(set_sec(vol().geo, map, 4, 2, 0), 0); // bit 1
    EXPECT_EQ(map[0], 0x59);
    EXPECT_EQ(set_sec(vol().geo, map, 207, 10, 0), 0); // bit 1559: byte 194, top bit
    EXPECT_EQ(map[194], 0x5A);
    EXPECT_EQ(set_sec(vol().geo, map, 207, 10, 1), 0);
    EXPECT_EQ(map[194], 0xDA);
    uint8_t before[MAP_BYTES];
    std::memcpy(before, map, sizeof map);
    EXPECT_EQ(set_sec(vol().geo, map, 3, 1, 1), 1);
    EXPECT_EQ(set_sec(vol().geo, map, 4, 11, 0), 1);
    EXPECT_EQ(std::memcmp(before, map, sizeof map), 0);
    EXPECT_EQ(output(), ""); // neither says anything
}

TEST_F(Allocation, GetSecFindsTheFirstFreeSector)
{
    EXPECT_EQ(get_sec(), 0);
    EXPECT_EQ(ret.track, 4);
    EXPECT_EQ(ret.sector, 1);
    EXPECT_EQ(get_sec(), 0); // nothing marked in between: the same sector
    EXPECT_EQ(ret.track, 4);
    EXPECT_EQ(ret.sector, 1);

    vol().map[0] = 0xFF;
    vol().map[1] = 0x07; // bits 0-10 taken: track 5, sector 2 is next
    EXPECT_EQ(get_sec(), 0);
    EXPECT_EQ(ret.track, 5);
    EXPECT_EQ(ret.sector, 2);

    std::memset(vol().map, 0xFF, 95);
    vol().map[1] = 0xFF;
    EXPECT_EQ(get_sec(), 0);
    EXPECT_EQ(ret.track, 128);
    EXPECT_EQ(ret.sector, 1);

    vol().geo.dir_size = 0;
    std::memset(vol().map, 0, sizeof vol().map);
    EXPECT_EQ(get_sec(), 0);
    EXPECT_EQ(ret.track, 0);
    EXPECT_EQ(ret.sector, 1);
    EXPECT_EQ(output(), "");
}

TEST_F(Allocation, FullDiskIsReported)
{
    const struct {
        uint8_t tracks, sides, dir;
        int full_bytes;
    } cases[] = {
        {80, 2, 4, 195},
        {80, 2, 5, 193}, // 1550 data sectors: the last 6 are never handed out
        {40, 2, 4, 95},
        {40, 1, 4, 45},
        {80, 1, 0, 100},
    };
    for (const auto &c : cases) {
        vol().geo.tracks = c.tracks;
        vol().geo.sides = c.sides;
        vol().geo.dir_size = c.dir;
        std::memset(vol().map, 0, sizeof vol().map);
        std::memset(vol().map, 0xFF, static_cast<size_t>(c.full_bytes) - 1);
        vol().map[c.full_bytes - 1] = 0x7F;
        EXPECT_EQ(get_sec(), 0) << c.full_bytes;
        EXPECT_EQ(sector_used(vol().geo, vol().map, ret.track, ret.sector), 0);
        set_sec(vol().geo, vol().map, ret.track, ret.sector, 1);
        EXPECT_EQ(vol().map[c.full_bytes - 1], 0xFF);
        con->clear_output();
        keys(" ");
        uint8_t before[MAP_BYTES];
        std::memcpy(before, vol().map, sizeof before);
        EXPECT_EQ(get_sec(), 1) << int(c.tracks) << "x" << int(c.sides) << " dir " << int(c.dir);
        EXPECT_EQ(output(), "\nDisk is full.\nPress any key.");
        EXPECT_FALSE(con->keys_left());
        EXPECT_EQ(std::memcmp(before, vol().map, sizeof before), 0);
    }
}

TEST_F(Allocation, GetSecWalksDataSectorsInMapOrder)
{
    // Taking every sector in turn visits each data sector once, side 0
    // outwards from the directory, then side 1.
    const struct {
        uint8_t tracks, sides, dir;
    } geometries[] = {{80, 2, 4}, {40, 2, 4}, {80, 1, 4}, {40, 1, 0}, {80, 2, 5}};
    for (const auto &g : geometries) {
        vol().geo.tracks = g.tracks;
        vol().geo.sides = g.sides;
        vol().geo.dir_size = g.dir;
        std::memset(vol().map, 0, sizeof vol().map);
        int expect_linear = vol().geo.dir_size, expect_sector = 1, n = 0;
        keys("  "); // the loop ends at the first "Disk is full."
        while (get_sec() == 0) {
            int code = expect_linear < vol().geo.tracks ? expect_linear : expect_linear - vol().geo.tracks + 128;
            ASSERT_EQ(ret.track, code) << n;
            ASSERT_EQ(ret.sector, expect_sector) << n;
            ASSERT_EQ(set_sec(vol().geo, vol().map, ret.track, ret.sector, 1), 0);
            if (++expect_sector > 10) {
                expect_sector = 1;
                ++expect_linear;
            }
            ++n;
        }
        EXPECT_EQ(n, ((vol().geo.tracks * vol().geo.sides - vol().geo.dir_size) * 10) / 8 * 8) << int(g.tracks) << "x" << int(g.sides);
        EXPECT_EQ(get_sec(), 1);
        EXPECT_FALSE(con->keys_left());
    }
}

} // namespace
