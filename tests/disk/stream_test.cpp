// File data streams: files written with byte_to_spec and read back with
// byte_from_spec, their chains and maps, the progress figure, and corrupt
// chains that must always end the walk.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "disk/disk.h"
#include "support/scenario.h"

namespace {

using Address = std::pair<int, int>; // track code, sector

// A data sector of the present geometry by its map bit.
Address address_of_bit(int b)
{
    int linear = b / 10 + dir_size;
    return {linear < tracks ? linear : linear - tracks + 128, b % 10 + 1};
}

bool bit_set(const uint8_t *map, int b) { return map[b / 8] >> (b % 8) & 1; }

std::vector<uint8_t> pattern(size_t n, uint32_t seed)
{
    std::vector<uint8_t> v(n);
    for (auto &b : v) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return v;
}

const char START_LINE[] = "Moving :   0% complete\b\b\b\b\b\b\b\b\b\b";

class Stream : public Scenario {
protected:
    void SetUp() override
    {
        Scenario::SetUp();
        std::memset(disk_FAT, 0, sizeof disk_FAT);
    }

    struct File {
        int result = 0;
        Address first{};
        int sectors = 0;
        uint8_t map[MAP_BYTES] = {};
    };

    // Writes a file as the importing commands do: the first free sector,
    // every byte through byte_to_spec, then the last sector with its
    // zero link.
    File write_file(const std::vector<uint8_t> &data)
    {
        File f;
        cputs(START_LINE);
        if (get_sec()) {
            f.result = 1;
            return f;
        }
        f.first = {ret_track, ret_sector};
        track = ret_track;
        sector = ret_sector;
        buf_pointer = 0;
        const uint32_t tl = static_cast<uint32_t>(data.size());
        for (uint32_t i = 0; i < tl; ++i)
            if (byte_to_spec(data[i], f.sectors, f.map, tl, tl - i)) {
                f.result = 1;
                return f;
            }
        std::memset(buffer + buf_pointer, 0, static_cast<size_t>(512 - buf_pointer));
        EXPECT_EQ(set_sec(f.map, track, sector, 1), 0);
        EXPECT_EQ(set_sec(disk_FAT, track, sector, 1), 0);
        if (write_sector(track, sector)) {
            f.result = 1;
            return f;
        }
        ++f.sectors;
        cputs("\b\b\b100\n");
        return f;
    }

    // Reads `length` bytes of a file as the copy to the PC does; stops
    // at the first -1 (then `failed` is set).
    std::vector<uint8_t> read_file(Address first, int sectors, const uint8_t *map, uint32_t length,
                                   uint32_t extra = 0)
    {
        std::vector<uint8_t> got;
        failed = false;
        cputs(START_LINE);
        if (load_sector(static_cast<uint8_t>(first.first), static_cast<uint8_t>(first.second))) {
            failed = true;
            return got;
        }
        track = static_cast<uint8_t>(first.first);
        sector = static_cast<uint8_t>(first.second);
        buf_pointer = 0;
        uint32_t left = length;
        for (uint32_t i = 0; i < length + extra; ++i) {
            int c = byte_from_spec(sectors, map, left, length);
            if (c < 0) {
                failed = true;
                return got;
            }
            got.push_back(static_cast<uint8_t>(c));
        }
        return got;
    }

    // The chain as it stands on the disk, followed from its first sector
    // (at most 2000 links).
    std::vector<Address> chain_on_disk(Address at)
    {
        std::vector<Address> chain;
        while (chain.size() < 2000 && !(at.first == 0 && at.second == 0)) {
            chain.push_back(at);
            const uint8_t *p = disk->sector_data(at.first, at.second);
            at = {p[LINK_TRACK], p[LINK_SECTOR]};
        }
        return chain;
    }

    uint8_t *on_disk(Address a) { return disk->sector_data(a.first, a.second); }

    // The figures printed after the start line, and the text that follows.
    std::vector<int> figures(std::string &rest) const
    {
        std::vector<int> out;
        std::string text = output();
        size_t at = text.find(START_LINE);
        EXPECT_NE(at, std::string::npos);
        at += sizeof START_LINE - 1;
        while (text.compare(at, 3, "\b\b\b") == 0 && at + 6 <= text.size()) {
            out.push_back(std::stoi(text.substr(at + 3, 3)));
            EXPECT_EQ(text[at + 3 + 2] != ' ', true);
            at += 6;
        }
        rest = text.substr(at);
        return out;
    }

    bool failed = false;
};

TEST_F(Stream, FilesComeBackIdenticalOnTheLowestFreeSectors)
{
    const struct {
        size_t length;
        int sectors;
        int taken_bytes; // map bytes already full before the write
    } cases[] = {
        {0, 1, 0}, {1, 1, 0}, {501 + 9, 1, 3}, {510, 1, 0}, {511, 2, 0}, {1020, 2, 7}, {1021, 3, 0},
        {131073, 258, 90}, // runs on from side 0 to side 1
    };
    for (const auto &c : cases) {
        new_disk();
        con->clear_output();
        std::memset(disk_FAT, 0, sizeof disk_FAT);
        std::memset(disk_FAT, 0xFF, static_cast<size_t>(c.taken_bytes));
        disk_FAT[c.taken_bytes] = 0x6D; // a few scattered sectors in use too
        disk_FAT[c.taken_bytes + 2] = 0x01;
        uint8_t before[MAP_BYTES];
        std::memcpy(before, disk_FAT, sizeof before);
        std::vector<uint8_t> data = pattern(c.length, static_cast<uint32_t>(c.length));

        File f = write_file(data);
        ASSERT_EQ(f.result, 0) << c.length;
        EXPECT_EQ(f.sectors, c.sectors) << c.length;

        // The chain takes the lowest free sectors in map order, and the
        // file's map names exactly those.
        std::vector<Address> chain = chain_on_disk(f.first);
        ASSERT_EQ(chain.size(), static_cast<size_t>(c.sectors)) << c.length;
        std::vector<Address> lowest;
        for (int b = 0; b < MAP_BITS && lowest.size() < chain.size(); ++b)
            if (!bit_set(before, b))
                lowest.push_back(address_of_bit(b));
        EXPECT_EQ(chain, lowest) << c.length;
        int in_map = 0;
        for (int b = 0; b < MAP_BITS; ++b) {
            in_map += bit_set(f.map, b);
            EXPECT_EQ(bit_set(disk_FAT, b), bit_set(before, b) || bit_set(f.map, b)) << b;
            EXPECT_FALSE(bit_set(before, b) && bit_set(f.map, b)) << b;
        }
        EXPECT_EQ(in_map, c.sectors);
        for (const auto &a : chain)
            EXPECT_EQ(sector_used(f.map, static_cast<uint8_t>(a.first), static_cast<uint8_t>(a.second)), 1);

        // Data in 510-byte pieces; the last sector zero after the data.
        std::vector<uint8_t> joined;
        for (const auto &a : chain)
            joined.insert(joined.end(), on_disk(a), on_disk(a) + SECTOR_DATA);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), joined.begin())) << c.length;
        const uint8_t *last = on_disk(chain.back());
        size_t used_in_last = c.length - static_cast<size_t>(c.sectors - 1) * SECTOR_DATA;
        for (size_t i = used_in_last; i < 512; ++i)
            ASSERT_EQ(last[i], 0) << c.length << " byte " << i;

        // And the stream gives the same bytes back, then the end of file.
        con->clear_output();
        keys(" ");
        std::vector<uint8_t> back = read_file(f.first, f.sectors, f.map, static_cast<uint32_t>(c.length), 1);
        EXPECT_TRUE(failed);
        EXPECT_EQ(back, data) << c.length;
        std::string rest;
        figures(rest);
        EXPECT_EQ(rest, "\nEnd of file!\nPress any key.") << c.length;
        EXPECT_FALSE(con->keys_left());
    }
}

TEST_F(Stream, ProgressFigureAtEverySectorBoundary)
{
    const uint32_t n = 131073;
    std::vector<uint8_t> data = pattern(n, 7);
    File f = write_file(data);
    ASSERT_EQ(f.result, 0);
    std::vector<int> expect;
    for (uint32_t k = 1; k * 510 < n; ++k)
        expect.push_back(static_cast<int>(k * 510 * 100 / n));
    expect.push_back(100);
    std::string rest;
    EXPECT_EQ(figures(rest), expect);
    EXPECT_EQ(rest, "\n");

    con->clear_output();
    read_file(f.first, f.sectors, f.map, n);
    EXPECT_FALSE(failed);
    expect.pop_back();
    EXPECT_EQ(figures(rest), expect);
    EXPECT_EQ(rest, "");
}

TEST_F(Stream, FigureIsRightAlignedInThreePlaces)
{
    track = 10;
    sector = 1;
    buf_pointer = SECTOR_DATA;
    int count = 0;
    uint8_t map[MAP_BYTES] = {};
    EXPECT_EQ(byte_to_spec(0x42, count, map, 1020, 510), 0);
    EXPECT_EQ(output(), "\b\b\b 50");
    EXPECT_EQ(count, 1);
    EXPECT_EQ(buf_pointer, 1);
    EXPECT_EQ(buffer[0], 0x42);
    EXPECT_EQ(track, 4); // the first free sector: 4/1 (10/1 is now taken)
    EXPECT_EQ(sector, 1);
    EXPECT_EQ(disk->sector_data(10, 1)[LINK_TRACK], 4);
    EXPECT_EQ(disk->sector_data(10, 1)[LINK_SECTOR], 1);
}

class CorruptChain : public Stream {
protected:
    // A four-sector file of 2000 bytes on 4/1, 4/2, 4/3, 4/4.
    void SetUp() override
    {
        Stream::SetUp();
        data = pattern(2000, 99);
        file = write_file(data);
        ASSERT_EQ(file.result, 0);
        ASSERT_EQ(chain_on_disk(file.first), (std::vector<Address>{{4, 1}, {4, 2}, {4, 3}, {4, 4}}));
        con->clear_output();
        last_sector = 0;
    }
    void link(Address from, Address to)
    {
        on_disk(from)[LINK_TRACK] = static_cast<uint8_t>(to.first);
        on_disk(from)[LINK_SECTOR] = static_cast<uint8_t>(to.second);
    }
    // Reads with the given count and length; returns the bytes read and
    // checks the text after the progress figures.
    size_t read_expecting(int count, uint32_t length, const std::string &message)
    {
        keys(" ");
        std::vector<uint8_t> got = read_file(file.first, count, file.map, length);
        EXPECT_TRUE(failed);
        std::string rest;
        figures(rest);
        EXPECT_EQ(rest, message);
        EXPECT_FALSE(con->keys_left());
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + std::min<size_t>(got.size(), data.size()), data.begin()));
        return got.size();
    }
    std::vector<uint8_t> data;
    File file;
};

const char FAT_CORRUPT[] = "\nFile FAT is corrupt.\nPress any key.";
const char CHAIN_ENDS[] = "\nEnd of File error!\nPress any key.";

TEST_F(CorruptChain, LinkToASectorOutsideTheMapOrTheDiskIsNotRead)
{
    const Address targets[] = {
        {5, 1},    // a free data sector, not in the file's map
        {3, 10},   // a directory sector
        {80, 1},   // past the last track of side 0
        {127, 1},  {208, 1}, {255, 255},
        {4, 0},    {4, 11}, {0, 5},
    };
    for (const auto &to : targets) {
        link({4, 2}, to);
        con->clear_output();
        unsigned reads = disk->reads;
        last_sector = 0;
        EXPECT_EQ(read_expecting(4, 2000, FAT_CORRUPT), 1020u) << to.first << "/" << to.second;
        EXPECT_EQ(disk->reads - reads, 2u) << "only the file's first two sectors are read";
    }
}

TEST_F(CorruptChain, ChainThatEndsEarly)
{
    link({4, 3}, {0, 0});
    EXPECT_EQ(read_expecting(4, 2000, CHAIN_ENDS), 1530u);
}

TEST_F(CorruptChain, CountBelowTheChainLength)
{
    EXPECT_EQ(read_expecting(3, 2000, FAT_CORRUPT), 1530u);
    con->clear_output();
    EXPECT_EQ(read_expecting(0, 2000, FAT_CORRUPT), 510u);
}

TEST_F(CorruptChain, CountAboveTheChainLengthReadsTheData)
{
    std::vector<uint8_t> got = read_file(file.first, 10, file.map, 2000);
    EXPECT_FALSE(failed);
    EXPECT_EQ(got, data);
}

TEST_F(CorruptChain, LoopsEndWithTheCount)
{
    // 4/4 leads back to 4/2: every sector is in the map, so only the
    // count can stop an opentype length that claims far more.
    link({4, 4}, {4, 2});
    EXPECT_EQ(read_expecting(4, 100000, FAT_CORRUPT), 2040u);

    // A sector that links to itself under the largest count there is:
    // the walk still ends, after 65535 sectors.
    link({4, 1}, {4, 1});
    con->clear_output();
    keys(" ");
    last_sector = 0;
    uint32_t left = 0xFFFFFFFFu;
    int count = 65535;
    ASSERT_EQ(load_sector(4, 1), 0);
    track = 4;
    sector = 1;
    buf_pointer = 0;
    uint64_t taken = 0;
    while (byte_from_spec(count, file.map, left, 0xFFFFFFFFu) >= 0)
        ++taken;
    EXPECT_EQ(taken, 65535u * 510u);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(output().substr(output().size() - std::strlen(FAT_CORRUPT)), FAT_CORRUPT);
}

TEST_F(CorruptChain, ReadErrorInTheChain)
{
    disk->fail_sector(0, 4, 3, 10);
    EXPECT_EQ(read_expecting(4, 2000, "\nTrack 4, sector 3 is corrupt.\nPress any key."), 1020u);
}

TEST_F(Stream, DiskFullWhileWriting)
{
    // Only 4/9 and 4/10 are free.
    std::memset(disk_FAT, 0xFF, sizeof disk_FAT);
    disk_FAT[1] = 0xFC;
    keys(" ");
    File f = write_file(pattern(1500, 3));
    EXPECT_EQ(f.result, 1);
    EXPECT_EQ(f.first, (Address{4, 9}));
    std::string rest;
    figures(rest);
    EXPECT_EQ(rest, "\nDisk is full.\nPress any key.");
    EXPECT_EQ(disk->writes, 1u); // the first sector went out, linked to 4/10
    EXPECT_EQ(disk->sector_data(4, 9)[LINK_TRACK], 4);
    EXPECT_EQ(disk->sector_data(4, 9)[LINK_SECTOR], 10);
    EXPECT_EQ(disk_FAT[1], 0xFF); // both marked in memory
    EXPECT_EQ(f.sectors, 1);
    EXPECT_FALSE(con->keys_left());
}

TEST_F(Stream, FailedSectorWriteStopsTheStream)
{
    disk->write_protected = true;
    keys("n");
    File f = write_file(pattern(600, 5));
    EXPECT_EQ(f.result, 1);
    EXPECT_NE(output().find("Disk is write-protected. Try again (Y/N)?"), std::string::npos);
    const uint8_t *first = disk->sector_data(4, 1);
    EXPECT_TRUE(std::all_of(first, first + 512, [](uint8_t b) { return b == 0; }));
    EXPECT_FALSE(con->keys_left());
}

TEST_F(Stream, ImpossibleSectorInHandFailsSilently)
{
    uint8_t map[MAP_BYTES] = {};
    int count = 0;
    track = 2; // a directory track
    sector = 1;
    buf_pointer = SECTOR_DATA;
    EXPECT_EQ(byte_to_spec(1, count, map, 100, 10), 1);
    EXPECT_EQ(output(), "");
    EXPECT_EQ(disk->writes, 0u);
}

} // namespace
