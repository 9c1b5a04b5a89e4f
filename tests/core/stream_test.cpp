// File data streams: files written with a chain writer and read back with
// a chain reader, their chains and maps, the progress figure, and corrupt
// chains that must always end the walk.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "core/chain.h"
#include "support/scenario.h"

namespace {

using Address = std::pair<int, int>; // track code, sector

// A data sector of the present geometry by its map bit.
Address address_of_bit(const Geometry &g, int b)
{
    int linear = b / 10 + g.dir_size;
    return {linear < g.tracks ? linear : linear - g.tracks + 128, b % 10 + 1};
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
        std::memset(vol().map, 0, sizeof vol().map);
    }

    struct File {
        int result = 0;
        Address first{};
        int sectors = 0;
        uint8_t map[MAP_BYTES] = {};
    };

    // Writes a file as the importing commands do: the first free sector,
    // every byte through the writer, then the last sector with its zero
    // link.
    File write_file(const std::vector<uint8_t> &data)
    {
        File f;
        cputs(START_LINE);
        SectorAddr first;
        if (vol().get_sec(first)) {
            f.result = 1;
            return f;
        }
        f.first = {first.track, first.sector};
        ChainWriter w(vol(), first);
        const uint32_t tl = static_cast<uint32_t>(data.size());
        uint32_t i = 0;
        w.on_sector = [&] { cprintf("\b\b\b%3u", percent_done(tl, tl - i)); };
        auto done = [&](int result) {
            f.result = result;
            f.sectors = w.sectors;
            std::memcpy(f.map, w.file_map, MAP_BYTES);
            return f;
        };
        for (; i < tl; ++i)
            if (w.byte_to_spec(data[i]))
                return done(1);
        if (w.finish_spec_file())
            return done(1);
        cputs("\b\b\b100\n");
        return done(0);
    }

    // Reads `length` bytes of a file as the copy to the PC does; stops
    // at the first -1 (then `failed` is set).
    std::vector<uint8_t> read_file(Address first, int sectors, const uint8_t *map, uint32_t length,
                                   uint32_t extra = 0)
    {
        std::vector<uint8_t> got;
        failed = false;
        cputs(START_LINE);
        ChainReader in(vol(), static_cast<unsigned>(sectors), map, length, length);
        in.on_progress = [](unsigned percent) { cprintf("\b\b\b%3u", percent); };
        if (in.start({static_cast<uint8_t>(first.first), static_cast<uint8_t>(first.second)}, 0)) {
            failed = true;
            return got;
        }
        for (uint32_t i = 0; i < length + extra; ++i) {
            int c = in.byte_from_spec();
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
        std::memset(vol().map, 0, sizeof vol().map);
        std::memset(vol().map, 0xFF, static_cast<size_t>(c.taken_bytes));
        vol().map[c.taken_bytes] = 0x6D; // a few scattered sectors in use too
        vol().map[c.taken_bytes + 2] = 0x01;
        uint8_t before[MAP_BYTES];
        std::memcpy(before, vol().map, sizeof before);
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
                lowest.push_back(address_of_bit(vol().geo, b));
        EXPECT_EQ(chain, lowest) << c.length;
        int in_map = 0;
        for (int b = 0; b < MAP_BITS; ++b) {
            in_map += bit_set(f.map, b);
            EXPECT_EQ(bit_set(vol().map, b), bit_set(before, b) || bit_set(f.map, b)) << b;
            EXPECT_FALSE(bit_set(before, b) && bit_set(f.map, b)) << b;
        }
        EXPECT_EQ(in_map, c.sectors);
        for (const auto &a : chain)
            EXPECT_EQ(sector_used(vol().geo, f.map, static_cast<uint8_t>(a.first), static_cast<uint8_t>(a.second)), 1);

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

TEST_F(Stream, RunsAreWrittenAndReadAsTheBytesOneByOne)
{
    // The same file written byte by byte and in uneven runs gives the same
    // disk; read back in runs it gives the same bytes and figures as byte
    // by byte, up to the end-of-file report.
    const std::vector<uint8_t> data = pattern(3000, 11);
    File bytewise = write_file(data);
    ASSERT_EQ(bytewise.result, 0);
    const std::vector<uint8_t> one_by_one = disk->image();

    new_disk();
    std::memset(vol().map, 0, sizeof vol().map);
    SectorAddr first;
    ASSERT_FALSE(vol().get_sec(first));
    ChainWriter w(vol(), first);
    for (size_t at = 0, run = 1; at < data.size(); at += run, run = run * 3 % 1013 + 1)
        ASSERT_FALSE(w.write(data.data() + at, std::min(run, data.size() - at)));
    ASSERT_FALSE(w.finish_spec_file());
    EXPECT_EQ(disk->image(), one_by_one);
    EXPECT_EQ(w.sectors, bytewise.sectors);

    for (bool runs : {false, true}) {
        con->clear_output();
        keys(" ");
        ChainReader in(vol(), static_cast<unsigned>(w.sectors), w.file_map, 3000, 3000);
        in.on_progress = [](unsigned percent) { cprintf("\b\b\b%3u", percent); };
        ASSERT_FALSE(in.start(first, 0));
        std::vector<uint8_t> got(3001);
        size_t n = 0;
        if (runs) {
            for (size_t run = 700; n < got.size(); n += run)
                if (in.read(got.data() + n, std::min(run, got.size() - n)) < std::min(run, got.size() - n)) {
                    n = 3000;
                    break;
                }
        } else {
            for (int c; n < got.size() && (c = in.byte_from_spec()) >= 0; ++n)
                got[n] = static_cast<uint8_t>(c);
        }
        got.resize(n);
        EXPECT_EQ(got, data) << runs;
        EXPECT_EQ(output(), "\b\b\b 17\b\b\b 34\b\b\b 51\b\b\b 68\b\b\b 85\nEnd of file!\nPress any key.") << runs;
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
    // A full sector in hand on 10/1.
    ChainWriter w(vol(), {10, 1});
    const std::vector<uint8_t> full(SECTOR_DATA, 0x11);
    ASSERT_FALSE(w.write(full.data(), full.size()));
    w.on_sector = [] { cprintf("\b\b\b%3u", percent_done(1020, 510)); };
    EXPECT_FALSE(w.byte_to_spec(0x42));
    EXPECT_EQ(output(), "\b\b\b 50");
    EXPECT_EQ(w.sectors, 1);
    EXPECT_EQ(disk->sector_data(10, 1)[LINK_TRACK], 4);
    EXPECT_EQ(disk->sector_data(10, 1)[LINK_SECTOR], 1);
    // The byte went to the first free sector: 4/1 (10/1 is now taken).
    ASSERT_FALSE(w.finish_spec_file());
    EXPECT_EQ(disk->sector_data(4, 1)[0], 0x42);
    EXPECT_EQ(disk->sector_data(4, 1)[1], 0);
}

// Pieces of the writer's run() write each sector at the same byte as one
// byte at a time does: the first byte after a full sector comes alone,
// so a figure counted by the bytes handed over stays the same.
TEST_F(Stream, PiecesOfTheRunWriteEachSectorAtTheSameByte)
{
    const std::vector<uint8_t> data = pattern(3 * SECTOR_DATA + 100, 9);
    std::vector<size_t> bytewise, pieces;
    std::vector<uint8_t> first_image;
    for (bool by_run : {false, true}) {
        std::memset(vol().map, 0, sizeof vol().map);
        SectorAddr first;
        ASSERT_FALSE(vol().get_sec(first));
        ChainWriter w(vol(), first);
        size_t handed = 0;
        std::vector<size_t> &at = by_run ? pieces : bytewise;
        w.on_sector = [&] { at.push_back(handed); };
        while (handed < data.size()) {
            size_t n = by_run ? std::min(w.run(), data.size() - handed) : 1;
            handed += n;
            ASSERT_FALSE(w.write(data.data() + handed - n, n));
        }
        ASSERT_FALSE(w.finish_spec_file());
        if (!by_run)
            first_image = disk->image();
    }
    EXPECT_EQ(bytewise, (std::vector<size_t>{SECTOR_DATA + 1, 2 * SECTOR_DATA + 1, 3 * SECTOR_DATA + 1}));
    EXPECT_EQ(pieces, bytewise);
    EXPECT_EQ(disk->image(), first_image);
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
        vol().forget_cache();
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
        vol().forget_cache();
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

TEST_F(CorruptChain, FirstSectorIsReadWhateverTheMapSays)
{
    // The entry names the first sector itself: a map that leaves it out
    // holds the rest of the chain, and the file reads whole.
    uint8_t map[MAP_BYTES];
    std::memcpy(map, file.map, sizeof map);
    ASSERT_EQ(set_sec(vol().geo, map, 4, 1, 0), 0);
    EXPECT_EQ(read_file(file.first, 4, map, 2000), data);
    EXPECT_FALSE(failed);
}

TEST_F(CorruptChain, ASectorMetTwiceEndsTheRead)
{
    // Every sector of a loop is in the map, and the count (up to the
    // largest there is) may allow more sectors than the chain holds: the
    // read stops at the link back, each sector read once.
    const struct {
        Address from, to;
        int count;
        size_t bytes;
    } loops[] = {
        {{4, 4}, {4, 2}, 4, 2040},
        {{4, 4}, {4, 2}, 10, 2040},
        {{4, 2}, {4, 1}, 10, 1020}, // back to the first sector
        {{4, 1}, {4, 1}, 65535, 510},
    };
    for (const auto &c : loops) {
        SCOPED_TRACE(testing::Message() << c.from.first << "/" << c.from.second << " -> " << c.to.first << "/"
                                        << c.to.second << ", count " << c.count);
        link(c.from, c.to);
        con->clear_output();
        unsigned reads = disk->reads;
        vol().forget_cache();
        EXPECT_EQ(read_expecting(c.count, 100000, FAT_CORRUPT), c.bytes);
        EXPECT_EQ(disk->reads - reads, c.bytes / SECTOR_DATA);
        link(c.from, c.from.second < 4 ? Address{4, c.from.second + 1} : Address{0, 0});
    }
}

TEST_F(CorruptChain, ReadErrorInTheChain)
{
    disk->fail_sector(0, 4, 3, 10);
    EXPECT_EQ(read_expecting(4, 2000, "\nTrack 4, sector 3 is corrupt.\nPress any key."), 1020u);
}

TEST_F(Stream, DiskFullWhileWriting)
{
    // Only 4/9 and 4/10 are free.
    std::memset(vol().map, 0xFF, sizeof vol().map);
    vol().map[1] = 0xFC;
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
    EXPECT_EQ(vol().map[1], 0xFF); // both marked in memory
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
    ChainWriter w(vol(), {2, 1}); // a directory track
    w.on_sector = [] { cprintf("\b\b\b%3u", percent_done(100, 10)); };
    const std::vector<uint8_t> full(SECTOR_DATA, 0x11);
    ASSERT_FALSE(w.write(full.data(), full.size()));
    EXPECT_TRUE(w.byte_to_spec(1));
    EXPECT_EQ(output(), "");
    EXPECT_EQ(disk->writes, 0u);
}

} // namespace
