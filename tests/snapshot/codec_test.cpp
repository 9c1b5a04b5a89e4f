// The .Z80 run-length scheme: the encoder's cases, the decoder's end
// marker and bounds, and round trips over awkward memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "platform/console.h"
#include "platform/headless_console.h"
#include "snapshot/codec.h"
#include "snapshot_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The buffer is first given the room compressed_max allows for this input and is then cut to the
// length compress_bytes returns. That length includes the four-byte end marker, so an empty input
// still gives four bytes.
Bytes compress(const Bytes &in)
{
    Bytes out(compressed_max(static_cast<uint32_t>(in.size())));
    out.resize(compress_bytes(in.data(), static_cast<uint32_t>(in.size()), out.data()));
    return out;
}

Bytes with_marker(Bytes b)
{
    b.insert(b.end(), {0x00, 0xED, 0xED, 0x00});
    return b;
}

// Outcome of one decoding: result is 0 when the block was taken and 1 when it was refused, and
// printed is what the decoder wrote to the console.
struct Decoded {
    int result;
    Bytes data;
    std::string printed;
};

// Decodes `block_len` bytes of `file` into an area of exactly `final_len`
// bytes (a vector of that size, so a write past it is caught).
Decoded decode(const Bytes &file, uint32_t block_len, uint32_t final_len)
{
    HeadlessConsole con{std::string()};
    set_console(&con);
    // fmemopen wants a writable buffer, so the stream is opened on a copy that lives until the
    // stream is closed.
    Bytes copy = file;
    FILE *in = fmemopen(copy.empty() ? nullptr : copy.data(), copy.size(), "rb");
    if (copy.empty())
        in = fmemopen(nullptr, 1, "w+b");
    Bytes area(final_len);
    int r = decompress_block(in, block_len, area.data(), final_len);
    std::fclose(in);
    // The console is a local object, so the global pointer to it is cleared before this function
    // returns.
    set_console(nullptr);
    return {r, area, con.output()};
}

// The expected out leaves off the end marker, which the test adds through with_marker.
struct Case {
    const char *what;
    Bytes in, out;
};

class CompressCases : public ::testing::TestWithParam<Case> {};

TEST_P(CompressCases, GiveTheBlockTheSchemeDescribes)
{
    const Case &c = GetParam();
    EXPECT_EQ(compress(c.in), with_marker(c.out)) << c.what;
}

const uint8_t X = 0x41, Y = 0x42;

// The cases stand on both sides of each limit: five equal bytes become a run and four do not,
// while two ED bytes are coded as a pair. The byte after a literal ED stays literal even when it
// starts a run, so ED and six zeros give ED 00 and then a run of five.
INSTANTIATE_TEST_SUITE_P(
    Scheme, CompressCases,
    ::testing::Values(Case{"five equal bytes", {X, X, X, X, X}, {0xED, 0xED, 5, X}},
                      Case{"four equal bytes", {X, X, X, X}, {X, X, X, X}},
                      Case{"ED ED", {0xED, 0xED}, {0xED, 0xED, 2, 0xED}},
                      Case{"ED ED ED", {0xED, 0xED, 0xED}, {0xED, 0xED, 2, 0xED, 0xED}},
                      Case{"ED ED ED ED: two pairs",
                           {0xED, 0xED, 0xED, 0xED},
                           {0xED, 0xED, 2, 0xED, 0xED, 0xED, 2, 0xED}},
                      Case{"ED and six 00", {0xED, 0, 0, 0, 0, 0, 0}, {0xED, 0, 0xED, 0xED, 5, 0}},
                      Case{"ED and two 00", {0xED, 0, 0}, {0xED, 0, 0}},
                      Case{"single ED then a byte", {0xED, X}, {0xED, X}},
                      Case{"ends in X X Y", {Y, X, X, Y}, {Y, X, X, Y}},
                      Case{"ends in a single ED", {X, 0xED}, {X, 0xED}},
                      Case{"one byte", {X}, {X}},
                      Case{"nothing", {}, {}}),
    [](const auto &test_param) { return "case" + std::to_string(test_param.index); });

// A count is one byte. 300 bytes split into 255 and 45, both long enough for a run; 259 leave 4
// after the first run, which is below the limit of five, so they stay literals.
TEST(Compress, RunsStopAt255AndGoOn)
{
    Bytes in(300, X);
    EXPECT_EQ(compress(in), with_marker({0xED, 0xED, 255, X, 0xED, 0xED, 45, X}));
    Bytes in2(259, X);
    EXPECT_EQ(compress(in2), with_marker({0xED, 0xED, 255, X, X, X, X, X}));
}

// 16384 is 64 times 255 plus 64, so there are 64 full groups and one with count 0x40. That is 65
// groups of 4 bytes, or 260, and the marker makes 264.
TEST(Compress, BankOfZerosTakes264Bytes)
{
    Bytes out = compress(Bytes(16384, 0));
    ASSERT_EQ(out.size(), 264u);
    for (int k = 0; k < 64; ++k)
        EXPECT_EQ(Bytes(out.begin() + 4 * k, out.begin() + 4 * k + 4), (Bytes{0xED, 0xED, 0xFF, 0})) << k;
    EXPECT_EQ(Bytes(out.begin() + 256, out.end()), (Bytes{0xED, 0xED, 0x40, 0, 0, 0xED, 0xED, 0}));
}

// Memory full of ED doubles in size: 8192 pairs of 4 bytes are 32768, plus the marker. This ties
// compressed_max to the real worst case.
TEST(Compress, WorstCaseFillsTheWholeArea)
{
    Bytes in(16384, 0xED);
    Bytes out = compress(in);
    EXPECT_EQ(out.size(), compressed_max(16384));
    Decoded d = decode(out, static_cast<uint32_t>(out.size()), 16384);
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.data, in);
}

TEST(Compress, NeverWritesTwoEdAfterALiteralEdAndNeverACountOfZero)
{
    Bytes in = sample_memory(49152, 7);
    Bytes out = compress(in);
    // The marker holds a group with count zero, which the walk below would report, so it is taken
    // off first.
    out.resize(out.size() - 4);
    for (size_t k = 0; k + 3 < out.size();) {
        if (out[k] == 0xED && out[k + 1] == 0xED) {
            EXPECT_NE(out[k + 2], 0) << k;
            k += 4;
        } else if (out[k] == 0xED) {
            EXPECT_NE(out[k + 1], 0xED) << k;
            // The byte after a literal ED is a literal too, so the walk steps over both and stays
            // in line with the groups.
            k += 2;
        } else {
            ++k;
        }
    }
}

TEST(Compress, RoundTripsAwkwardMemory)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        Bytes in = sample_memory(seed % 2 ? 49152 : 16384, seed);
        Bytes out = compress(in);
        Decoded d = decode(out, static_cast<uint32_t>(out.size()), static_cast<uint32_t>(in.size()));
        EXPECT_EQ(d.result, 0) << seed << d.printed;
        EXPECT_EQ(d.data, in) << seed;
    }
}

// The area has room for two bytes, X and the data zero, so the zero that belongs to the marker
// must not be counted. The two 0x99 bytes lie inside the block length but after the marker, and
// must not be decoded.
TEST(Decompress, StopsAtTheEndMarkerAndDropsItsFirstZero)
{
    // Data ending in 00 before the marker: that 00 is data.
    Bytes file = {X, 0, 0, 0xED, 0xED, 0, 0x99, 0x99};
    Decoded d = decode(file, static_cast<uint32_t>(file.size()), 2);
    EXPECT_EQ(d.result, 0) << d.printed;
    EXPECT_EQ(d.data, (Bytes{X, 0}));
}

TEST(Decompress, EdFollowedByAnotherByteIsTwoLiterals)
{
    Bytes file = {0xED, X, 0xED, 0};
    Decoded d = decode(file, 4, 4);
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.data, (Bytes{0xED, X, 0xED, 0}));
}

// The block length leaves no byte to pair with the final ED, so the decoder has to take it as
// data.
TEST(Decompress, EdThatEndsTheBlockIsALiteral)
{
    Bytes file = {X, 0xED};
    Decoded d = decode(file, 2, 2);
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.data, (Bytes{X, 0xED}));
}

// The file goes on after the block, as it does when another block follows; 0xAA and 0xBB must not
// reach the area.
TEST(Decompress, BlockWithoutMarkerEndsWithItsLength)
{
    Bytes file = {0xED, 0xED, 10, X, 0xAA, 0xBB};
    Decoded d = decode(file, 4, 10);
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.data, Bytes(10, X));
}

// The number after "corrupt!" is the count of decoded bytes, including the item that did not fit:
// one literal and a run of 200 show 201 for an area of 100. A group cut by the block end adds
// nothing, so that case shows 1.
struct BadCase {
    const char *what;
    Bytes file;
    uint32_t block_len, final_len;
    const char *printed;
};

class DecompressRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(DecompressRefuses, WithTheReasonAndNoWritePastTheArea)
{
    const BadCase &c = GetParam();
    Decoded d = decode(c.file, c.block_len, c.final_len);
    EXPECT_EQ(d.result, 1) << c.what;
    EXPECT_EQ(d.printed, c.printed) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Damaged, DecompressRefuses,
    ::testing::Values(
        BadCase{"one byte short", {0xED, 0xED, 9, X}, 4, 10, "Compressed data is corrupt!9\nPress any key.\n"},
        BadCase{"run past the area", {X, 0xED, 0xED, 200, X}, 5, 100,
                "Compressed data is corrupt!201\nPress any key.\n"},
        BadCase{"literal past the area", {X, X, X}, 3, 2, "Compressed data is corrupt!3\nPress any key.\n"},
        BadCase{"pair past the area", {X, 0xED, X}, 3, 2, "Compressed data is corrupt!3\nPress any key.\n"},
        BadCase{"group cut by the block end", {X, 0xED, 0xED, 5}, 3, 6,
                "Compressed data is corrupt!1\nPress any key.\n"},
        BadCase{"file ends in the block", {X, X}, 10, 12, "\nEnd of file.\nPress any key.\n"},
        BadCase{"file ends in a group", {0xED, 0xED, 5}, 4, 5, "\nEnd of file.\nPress any key.\n"},
        BadCase{"16383 bytes", {0xED, 0xED, 255, 0}, 4, 16384, "Compressed data is corrupt!255\nPress any key.\n"}),
    [](const auto &test_param) { return "case" + std::to_string(test_param.index); });

// The block itself is well formed and ends with its marker. What fails is the final comparison of
// 16383 decoded bytes with the 16384 wanted.
TEST(Decompress, PageOf16383BytesIsRefusedShowingTheCount)
{
    Bytes page(16383, 1);
    Bytes file = compress(page);
    Decoded d = decode(file, static_cast<uint32_t>(file.size()), 16384);
    EXPECT_EQ(d.result, 1);
    EXPECT_EQ(d.printed, "Compressed data is corrupt!16383\nPress any key.\n");
}

} // namespace
