// Spectrum BASIC's hidden numbers and keyword table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "codec_bytes.h"
#include "formats/basic.h"

namespace {

std::vector<uint8_t> encoded(double v, bool small)
{
    uint8_t five[5];
    EXPECT_EQ(encode_number(v, small, five), 0) << v;
    return {five, five + 5};
}

TEST(EncodeNumber, FormsOfTheStoredFormat)
{
    struct Case {
        double value;
        bool small;
        const char *bytes;
    } cases[] = {
        {10, true, "00 00 0A 00 00"},
        {65535, true, "00 00 FF FF 00"},
        {0, true, "00 00 00 00 00"},
        {65536, false, "91 00 00 00 00"},
        {0.5, false, "80 00 00 00 00"},
        {0.25, false, "7F 00 00 00 00"},
        {1.5, false, "81 40 00 00 00"},
        {0.1, false, "7D 4C CC CC CD"}, // the 33rd bit onwards rounds CC up to CD
        {100000, false, "91 43 50 00 00"},
        {1.0, false, "81 00 00 00 00"},
        {4294967295.0, false, "A0 7F FF FF FF"},
        // 0.FFFFFFFF and a half rounds up to 1.0: the exponent goes up.
        {2 - std::ldexp(1.0, -32), false, "82 00 00 00 00"},
        {std::ldexp(1.0, -128), false, "01 00 00 00 00"},
        // Below 2^-128 the exponent byte would be 0, the small-integer mark:
        // such a value is zero, as on the Spectrum.
        {std::ldexp(1.0, -129), false, "00 00 00 00 00"},
        {(1 - std::ldexp(1.0, -32)) * std::ldexp(1.0, 127), false, "FF 7F FF FF FF"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(encoded(c.value, c.small), hex(c.bytes)) << c.value;
}

TEST(EncodeNumber, ValuesFrom2To127UpDoNotFitTheExponentByte)
{
    uint8_t five[5];
    EXPECT_EQ(encode_number(std::ldexp(1.0, 127), false, five), 1);
    EXPECT_EQ(encode_number(1e300, false, five), 1);
    EXPECT_EQ(encode_number(INFINITY, false, five), 1);
    // Just below 2^127, but its mantissa rounds up to it.
    EXPECT_EQ(encode_number((1 - std::ldexp(1.0, -34)) * std::ldexp(1.0, 127), false, five), 1);
}

TEST(EncodeNumber, DecodesBackToItsValue)
{
    for (double v : {0.1, 3.14159, 1e-5, 123456789.0, 1.7e38, 2.5e-10, 65536.0}) {
        uint8_t five[5];
        ASSERT_EQ(encode_number(v, false, five), 0);
        EXPECT_NEAR(decode_number(five), v, std::fabs(v) * 1e-9) << v;
    }
}

TEST(DecodeNumber, BothSignsOfTheSmallIntegerForm)
{
    const uint8_t minus_one[5] = {0x00, 0xFF, 0xFF, 0xFF, 0x00};
    const uint8_t minus_65535[5] = {0x00, 0xFF, 0x01, 0x00, 0x00};
    const uint8_t plus_513[5] = {0x00, 0x00, 0x01, 0x02, 0x00};
    EXPECT_EQ(decode_number(minus_one), -1.0);
    EXPECT_EQ(decode_number(minus_65535), -65535.0);
    EXPECT_EQ(decode_number(plus_513), 513.0);
}

// Each spelling without a space is one character shorter than its keyword
// and gives the keyword's token; the keywords themselves count up from 0xA3.
TEST(KeywordTable, AlternativeSpellings)
{
    struct {
        int entry;
        const char *keyword;
    } alternatives[] = {{93, "DEF FN"}, {94, "OPEN #"}, {95, "CLOSE #"}, {96, "GO TO"}, {97, "GO SUB"}};
    for (const auto &a : alternatives) {
        uint8_t token = token_of_entry(a.entry);
        EXPECT_STREQ(commands[token - FIRST_TOKEN], a.keyword);
        EXPECT_EQ(std::strlen(commands[a.entry]) + 1, std::strlen(a.keyword)) << a.keyword;
    }
    EXPECT_EQ(token_of_entry(0), 0xA3);
    EXPECT_EQ(token_of_entry(KEYWORDS - 1), 0xFF);
    EXPECT_STREQ(commands[KEYWORDS - 1], "COPY");
}

} // namespace
