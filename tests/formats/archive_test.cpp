// The packed archive format with no disk and no console: records written
// from entries and read back, every field's check with its typed error,
// blocks stepped over, and the backward decoding of compressed blocks
// (groups of 1 to 128 bytes, bit 7 of the control byte cleared, a stop
// inside a group, and trailers or groups that would reach outside the
// block or the buffer).
#include <gtest/gtest.h>

#include <cctype>
#include <memory>

#include "formats/archive_builders.h"

namespace {

// The block buffer, exactly as large as the program's, so that the
// sanitizer sees any access past it.
struct BlockBuffer {
    std::unique_ptr<uint8_t[]> bytes{new uint8_t[BLOCK_BUFFER]()};
    unsigned len = 0;
    explicit BlockBuffer(const Bytes &data)
    {
        std::memcpy(bytes.get(), data.data(), data.size());
        len = static_cast<unsigned>(data.size());
    }
    BlockBuffer() = default;
    Bytes first(size_t n) const { return Bytes(bytes.get(), bytes.get() + n); }
};

// A directory entry with every byte set, so that each field shows where it
// went.
Bytes full_entry(uint8_t type, const char *name, unsigned sectors)
{
    Bytes e(256);
    for (size_t i = 0; i < e.size(); ++i)
        e[i] = static_cast<uint8_t>(0xA0 + i);
    e[entry::TYPE] = type;
    std::memcpy(&e[entry::NAME], name, 10);
    set_entry_sectors(e.data(), sectors);
    return e;
}

// Writing.

TEST(ArchiveWriter, OneCodeFileOfTwoSectorsIs1092Bytes)
{
    Bytes e = full_entry(KIND_CODE, "TWO       ", 2);
    Bytes imgs = images(2, 1);
    ArchiveBytesOut out;
    ASSERT_TRUE(write_flag(out, PLAIN));
    ASSERT_TRUE(write_record_header(out, RecordHeader::of_entry(e.data())));
    ASSERT_TRUE(write_block(out, imgs.data(), 2));
    ASSERT_TRUE(write_record_end(out));
    ASSERT_TRUE(write_archive_end(out));
    ASSERT_EQ(out.bytes.size(), 1092u);
    Bytes area(e.begin() + 210, e.end());
    EXPECT_EQ(out.bytes, archive_of({record_of(record_header(KIND_CODE, "TWO", 2, area), {stored_block(imgs)})}));
    // The record's head: entry bytes 0-12, then 210-255; 13-209 stay behind.
    EXPECT_EQ(Bytes(out.bytes.begin() + 1, out.bytes.begin() + 14), Bytes(e.begin(), e.begin() + 13));
    EXPECT_EQ(Bytes(out.bytes.begin() + 14, out.bytes.begin() + 60), area);
    EXPECT_EQ(Bytes(out.bytes.begin() + 60, out.bytes.begin() + 65), (Bytes{0x00, 0x04, 0x00, 0x00, 0x02}));
}

TEST(ArchiveWriter, BlockHeadersAndSeparators)
{
    Bytes imgs = images(32, 2);
    ArchiveBytesOut out;
    ASSERT_TRUE(write_block(out, imgs.data(), 32));
    EXPECT_EQ(Bytes(out.bytes.begin(), out.bytes.begin() + 5), (Bytes{0x00, 0x40, 0x00, 0x00, 0x20}));
    EXPECT_EQ(Bytes(out.bytes.begin() + 5, out.bytes.end()), imgs);
    ArchiveBytesOut marks;
    ASSERT_TRUE(write_separator(marks) && write_record_end(marks) && write_archive_end(marks));
    EXPECT_EQ(marks.bytes, (Bytes{0x7E, 0x00, 0x00, 0x00}));
}

TEST(RecordHeader, GivesBackTheEntryFieldsItCarries)
{
    Bytes e = full_entry(0x45, "SNAP  x y ", 0x0109);
    RecordHeader h = RecordHeader::of_entry(e.data());
    EXPECT_EQ(h.type(), 0x45);
    EXPECT_EQ(h.name(), "SNAP  x y ");
    EXPECT_EQ(h.sectors(), 265u);
    EXPECT_EQ(Bytes(h.area(), h.area() + 46), Bytes(e.begin() + 210, e.end()));
    // Back into an entry: bytes 0-12 and 210-255; the first sector and the
    // map are the caller's, left as they were.
    Bytes back(256, 0x11);
    h.to_entry(back.data());
    EXPECT_EQ(Bytes(back.begin(), back.begin() + 13), Bytes(e.begin(), e.begin() + 13));
    EXPECT_EQ(Bytes(back.begin() + 13, back.begin() + 210), Bytes(197, 0x11));
    EXPECT_EQ(Bytes(back.begin() + 210, back.end()), Bytes(e.begin() + 210, e.end()));
}

// Reading.

TEST(ArchiveReader, ReadsBackWhatWasWritten)
{
    Bytes a1 = images(33, 3), a2 = images(1, 4);
    Bytes arch = archive_of({record_of(record_header(KIND_OPENTYPE, "FIRST", 33),
                                       {stored_block(Bytes(a1.begin(), a1.begin() + 32 * 512)),
                                        stored_block(Bytes(a1.begin() + 32 * 512, a1.end()))}),
                             record_of(record_header(KIND_CODE, "SECOND", 1), {compressed_block(a2, {0x00})}),
                             record_of(record_header(KIND_BASIC, "EMPTY", 0), {})},
                            COMPRESSED, '!');
    ArchiveBytesIn in(arch.data(), arch.size());
    uint8_t flag = 0xFF;
    ASSERT_EQ(read_flag(in, flag), ArchiveError::None);
    EXPECT_EQ(flag, COMPRESSED);
    BlockBuffer buf;
    struct Expected {
        const char *name;
        std::vector<Bytes> blocks;
    };
    const Expected expected[] = {
        {"FIRST     ", {Bytes(a1.begin(), a1.begin() + 32 * 512), Bytes(a1.begin() + 32 * 512, a1.end())}},
        {"SECOND    ", {a2}},
        {"EMPTY     ", {}},
    };
    for (size_t r = 0; r < std::size(expected); ++r) {
        RecordHeader head;
        ASSERT_EQ(read_record_header(in, head), ArchiveError::None);
        EXPECT_EQ(head.name(), expected[r].name);
        for (const Bytes &b : expected[r].blocks) {
            BlockHeader bh;
            ASSERT_EQ(read_block(in, buf.bytes.get(), bh), ArchiveError::None);
            ASSERT_EQ(bh.secs * 512u, b.size());
            EXPECT_EQ(buf.first(b.size()), b) << expected[r].name;
        }
        BlockHeader end;
        ASSERT_EQ(read_block(in, buf.bytes.get(), end), ArchiveError::None);
        EXPECT_EQ(end.len, 0u);
        EXPECT_EQ(another_record(in), r + 1 < std::size(expected));
    }
}

TEST(ArchiveReader, FlagMustBeZeroOrOne)
{
    const std::pair<Bytes, ArchiveError> cases[] = {
        {{}, ArchiveError::UnknownFlag},   {{2}, ArchiveError::UnknownFlag}, {{0xFF}, ArchiveError::UnknownFlag},
        {{0x7E}, ArchiveError::UnknownFlag}, {{0}, ArchiveError::None},       {{1}, ArchiveError::None},
    };
    for (const auto &[bytes, error] : cases) {
        ArchiveBytesIn in(bytes.data(), bytes.size());
        uint8_t flag;
        EXPECT_EQ(read_flag(in, flag), error) << bytes.size();
    }
}

TEST(ArchiveReader, AnyByteButZeroWhereASeparatorStandsStartsARecord)
{
    const std::pair<Bytes, bool> cases[] = {{{0x00}, false}, {{0x7E}, true}, {{0x01}, true}, {{}, true}};
    for (const auto &[bytes, more] : cases) {
        ArchiveBytesIn in(bytes.data(), bytes.size());
        EXPECT_EQ(another_record(in), more);
    }
}

TEST(ArchiveReader, RecordHeaderCutShortIsTheEndOfTheFile)
{
    Bytes head = record_header(KIND_CODE, "CUT", 1);
    for (size_t keep : {0u, 1u, 11u, 13u, 58u}) {
        ArchiveBytesIn in(head.data(), keep);
        RecordHeader h;
        EXPECT_EQ(read_record_header(in, h), ArchiveError::EndOfFile) << keep;
    }
}

// A block that read_block refuses, and what the report gets to name.
struct BadBlock {
    const char *what;
    Bytes bytes;
    ArchiveError error;
    unsigned len, secs; // as read
};

Bytes oversized(unsigned len, unsigned secs, size_t data)
{
    Bytes b = block_header(len, 0, secs);
    b.insert(b.end(), data, 0x77);
    return b;
}

class ReadBlock : public ::testing::TestWithParam<BadBlock> {};

TEST_P(ReadBlock, IsRefusedWithItsErrorAndNotReadIntoTheBuffer)
{
    const BadBlock &c = GetParam();
    BlockBuffer buf;
    ArchiveBytesIn in(c.bytes.data(), c.bytes.size());
    BlockHeader head;
    EXPECT_EQ(read_block(in, buf.bytes.get(), head), c.error) << c.what;
    EXPECT_EQ(head.len, c.len) << c.what;
    EXPECT_EQ(head.secs, c.secs) << c.what;
    if (c.error == ArchiveError::BlockTooLarge || c.error == ArchiveError::SectorCount) {
        EXPECT_EQ(buf.first(BLOCK_BUFFER), Bytes(BLOCK_BUFFER, 0)) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, ReadBlock,
    ::testing::Values(BadBlock{"nothing", {}, ArchiveError::EndOfFile, 0, 0},
                      BadBlock{"half a length", {0x00}, ArchiveError::EndOfFile, 0, 0},
                      BadBlock{"header cut after the length", {0x00, 0x02, 0x00}, ArchiveError::EndOfFile, 512, 0},
                      BadBlock{"data cut short", oversized(512, 1, 511), ArchiveError::EndOfFile, 512, 1},
                      BadBlock{"16385 bytes", oversized(16385, 32, 16385), ArchiveError::BlockTooLarge, 16385, 32},
                      // The length is checked first.
                      BadBlock{"65535 bytes and no sectors", oversized(65535, 0, 0), ArchiveError::BlockTooLarge,
                               65535, 0},
                      BadBlock{"no sectors", oversized(512, 0, 512), ArchiveError::SectorCount, 512, 0},
                      BadBlock{"33 sectors", oversized(512, 33, 512), ArchiveError::SectorCount, 512, 33},
                      BadBlock{"255 sectors", oversized(16384, 255, 16384), ArchiveError::SectorCount, 16384, 255},
                      BadBlock{"compressed, too short for a trailer", compressed_data(Bytes(5)),
                               ArchiveError::CorruptBlock, 5, 1}),
    [](const auto &test_param) { return std::to_string(test_param.index); });

TEST(ReadBlock, StoredBlockShorterThanItsSectorsLeavesTheRestOfTheBuffer)
{
    BlockBuffer buf;
    std::memset(buf.bytes.get(), 0x5A, BLOCK_BUFFER);
    Bytes b = block_header(10, 0, 2);
    b.insert(b.end(), 10, 0x99);
    ArchiveBytesIn in(b.data(), b.size());
    BlockHeader head;
    ASSERT_EQ(read_block(in, buf.bytes.get(), head), ArchiveError::None);
    EXPECT_EQ(head.secs, 2u);
    Bytes expected(1024, 0x5A);
    std::fill(expected.begin(), expected.begin() + 10, 0x99);
    EXPECT_EQ(buf.first(1024), expected);
}

TEST(CheckBlocks, ReadsToTheEndMarkOrTheFirstRefusedBlock)
{
    Bytes good = record_of({}, {stored_block(images(32, 1)), compressed_block(images(2, 2), {0x05})});
    BlockBuffer buf;
    BlockHeader head;
    ArchiveBytesIn in(good.data(), good.size());
    EXPECT_EQ(check_blocks(in, buf.bytes.get(), head), ArchiveError::None);
    EXPECT_EQ(head.len, 0u);

    Bytes bad = record_of({}, {stored_block(images(1, 1)), oversized(512, 40, 512), stored_block(images(1, 2))});
    ArchiveBytesIn in2(bad.data(), bad.size());
    EXPECT_EQ(check_blocks(in2, buf.bytes.get(), head), ArchiveError::SectorCount);
    EXPECT_EQ(head.secs, 40u);

    Bytes cut = record_of({}, {stored_block(images(1, 1))});
    cut.pop_back();
    ArchiveBytesIn in3(cut.data(), cut.size());
    EXPECT_EQ(check_blocks(in3, buf.bytes.get(), head), ArchiveError::EndOfFile);
}

TEST(SkipBlocks, StepsOverBlocksWithoutCheckingThem)
{
    // Viewing neither checks nor decodes: a block of 65535 bytes and no
    // sectors, and a compressed one with a bad trailer, are stepped over.
    Bytes bad_trailer = block_header(20, 1, 1);
    bad_trailer.insert(bad_trailer.end(), 20, 0xFF);
    Bytes rec = record_of({}, {oversized(65535, 0, 65535), bad_trailer});
    rec.push_back(0x42);
    ArchiveBytesIn in(rec.data(), rec.size());
    EXPECT_EQ(skip_blocks(in), ArchiveError::None);
    uint8_t next = 0;
    ASSERT_EQ(in.read(&next, 1), 1u);
    EXPECT_EQ(next, 0x42);

    for (size_t keep : {size_t{0}, size_t{1}, size_t{4}, size_t{100}, rec.size() - 2}) {
        ArchiveBytesIn cut(rec.data(), keep);
        EXPECT_EQ(skip_blocks(cut), ArchiveError::EndOfFile) << keep;
    }
}

// Decoding.

struct GroupCase {
    const char *what;
    std::vector<uint8_t> controls;
    unsigned sectors;
};

class Decode : public ::testing::TestWithParam<GroupCase> {};

TEST_P(Decode, GivesTheSectorImagesFromOffsetZero)
{
    const GroupCase &c = GetParam();
    Bytes out = images(c.sectors, c.sectors);
    BlockBuffer buf(encode(out, c.controls));
    ASSERT_TRUE(decode_block(buf.bytes.get(), buf.len));
    EXPECT_EQ(buf.first(out.size()), out);
}

INSTANTIATE_TEST_SUITE_P(Groups, Decode,
                         ::testing::Values(GroupCase{"128 from 0x00", {0x00}, 2}, GroupCase{"128 from 0x80", {0x80}, 2},
                                           GroupCase{"5 from 0x05", {0x05}, 1}, GroupCase{"5 from 0x85", {0x85}, 1},
                                           GroupCase{"1 and 127 mixed", {0x01, 0x7F, 0xFF, 0x81}, 3},
                                           GroupCase{"largest block that fits", {0x00}, 31}),
                         [](const auto &test_param) {
                             std::string s = test_param.param.what;
                             for (char &ch : s)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return s;
                         });

TEST(DecodeBlock, GroupSizesAreTheLowSevenBitsWith0As128)
{
    // Two groups read from the top down: 0x83 copies three bytes, 0x80
    // copies 128; the output count of 131 ends exactly with the second.
    Bytes out(131);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<uint8_t>(i + 1);
    Bytes data = encode(out, {0x83, 0x80});
    ASSERT_EQ(data.size(), 131u + 2 + 6);
    EXPECT_EQ(data[132], 0x83); // the first control byte, at the source end
    EXPECT_EQ(data[128], 0x80); // three group bytes below it, the next one
    BlockBuffer buf(data);
    ASSERT_TRUE(decode_block(buf.bytes.get(), buf.len));
    EXPECT_EQ(buf.first(out.size()), out);
}

TEST(DecodeBlock, StopsWhenTheCountIsReachedInsideAGroup)
{
    // 512 bytes in groups of 100: the sixth group is cut after 12 bytes,
    // and the junk that would complete it is never copied.
    Bytes out = images(1, 7);
    BlockBuffer buf(encode(out, {100}, 88));
    ASSERT_TRUE(decode_block(buf.bytes.get(), buf.len));
    EXPECT_EQ(buf.first(512), out);
}

TEST(DecodeBlock, ReadsTheBlockAsItCameNotBytesAlreadyWritten)
{
    // With groups of 1, every output byte lands where a later control or
    // group byte of the block lies.
    Bytes out = images(4, 9);
    BlockBuffer buf(encode(out, {1}));
    ASSERT_TRUE(decode_block(buf.bytes.get(), buf.len));
    EXPECT_EQ(buf.first(out.size()), out);
}

struct Hostile {
    const char *what;
    Bytes data; // the block's data, trailer last
};

Bytes with_trailer(Bytes data, unsigned hl, unsigned de, unsigned bc)
{
    Bytes t(6);
    put16(&t[0], hl);
    put16(&t[2], de);
    put16(&t[4], bc);
    data.insert(data.end(), t.begin(), t.end());
    return data;
}

class Refused : public ::testing::TestWithParam<Hostile> {};

TEST_P(Refused, IsNotDecoded)
{
    BlockBuffer buf(GetParam().data);
    EXPECT_FALSE(decode_block(buf.bytes.get(), buf.len)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Trailers, Refused,
    ::testing::Values(Hostile{"shorter than a trailer", Bytes(5)},
                      Hostile{"source end in the trailer", with_trailer(Bytes(10, 1), 10, 9, 10)},
                      Hostile{"source end past the block", with_trailer(Bytes(10, 1), 0xFFFF, 9, 10)},
                      Hostile{"destination end past the buffer", with_trailer(Bytes(10, 1), 9, 16384, 5)},
                      Hostile{"count reaching below offset 0", with_trailer(Bytes(10, 1), 9, 100, 102)},
                      Hostile{"count of 0", with_trailer(Bytes(10, 1), 9, 9, 0)},
                      // Groups of one: ten bytes of source give five bytes,
                      // not the six the trailer asks for.
                      Hostile{"source running out at a control byte", with_trailer(Bytes(10, 1), 9, 100, 6)},
                      // Groups of five: ten bytes give five, then four of
                      // the second group, not the ten asked for.
                      Hostile{"source running out inside a group", with_trailer(Bytes(10, 5), 9, 100, 10)}),
    [](const auto &test_param) { return std::to_string(test_param.index); });

} // namespace
