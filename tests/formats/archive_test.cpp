// The backward decoding of compressed blocks: groups of 1 to 128 bytes,
// bit 7 of the control byte cleared, a stop inside a group, and trailers
// or groups that would reach outside the block or the buffer.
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
    Bytes first(size_t n) const { return Bytes(bytes.get(), bytes.get() + n); }
};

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
