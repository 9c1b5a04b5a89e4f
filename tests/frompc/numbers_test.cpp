// Hidden numbers: the two forms and their rounding, the tokeniser's choice
// of form from the number text, and the keyword matcher.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "frompc/basic_format.h"
#include "frompc/tokeniser.h"
#include "import_support.h"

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

TEST(HiddenNumber, TheTextChoosesTheForm)
{
    struct Case {
        const char *text, *bytes;
    } cases[] = {
        {"10", "00 00 0A 00 00"},
        {".5", "80 00 00 00 00"},
        {"1.", "81 00 00 00 00"},   // ends in a point: floating
        {"1.0", "00 00 01 00 00"},  // the integer 1 equals the value
        {"2E0", "00 00 02 00 00"},
        {"010", "84 20 00 00 00"},  // octal 010 is 8, not 10: floating 10
        {"07", "00 00 07 00 00"},   // octal 07 is 7
        {"08", "84 00 00 00 00"},   // no octal digit: 0 is not 8
        {"65535", "00 00 FF FF 00"},
        {"65536", "91 00 00 00 00"},
        {"131072", "92 00 00 00 00"}, // 131072 modulo 65536 is 0, not the value
        {"0.", "00 00 00 00 00"},
        {".0", "00 00 00 00 00"},
        {"0E5", "00 00 00 00 00"},
        {"1E3", "8A 7A 00 00 00"},  // the integer 1 is not 1000
        {"1.5", "81 40 00 00 00"},
        {"1E5", "91 43 50 00 00"},
        {"1E", "81 00 00 00 00"},   // the reader stops before the E; ends in E: floating
        {"1E+", "00 00 01 00 00"},  // reads as 1 and ends in a sign, not in E
        {"1.2.3", "81 19 99 99 9A"}, // the longest start that is a number: 1.2
        {"1E-400", "00 00 00 00 00"}, // too small for a double: zero
    };
    for (const Case &c : cases) {
        uint8_t five[5];
        ASSERT_EQ(hidden_number(c.text, five), 0) << c.text;
        EXPECT_EQ(std::vector<uint8_t>(five, five + 5), hex(c.bytes)) << c.text;
    }
}

TEST(HiddenNumber, ALonePointIsBadAndHugeNumbersTooBig)
{
    uint8_t five[5];
    EXPECT_EQ(hidden_number(".", five), NUMBER_BAD);
    EXPECT_EQ(hidden_number("..5", five), NUMBER_BAD);
    EXPECT_EQ(hidden_number("1E400", five), NUMBER_TOO_BIG);
    EXPECT_EQ(hidden_number("2E38", five), NUMBER_TOO_BIG);
    EXPECT_EQ(hidden_number("1E38", five), 0);
}

int16_t match(const char *text, bool case_sensitive = false)
{
    return comp_com(reinterpret_cast<const uint8_t *>(text), static_cast<int>(std::strlen(text)) - 1,
                    case_sensitive);
}

TEST(CompCom, FindsTheKeywordEndingAtK)
{
    struct Case {
        const char *text;
        bool case_sensitive;
        int token;
    } cases[] = {
        {"PRINT", true, 0xF5},
        {"print", false, 0xF5},
        {"print", true, 0},
        {"GOTO", true, 0xEC},
        {"GOSUB", true, 0xED},
        {"DEFFN", true, 0xCE},
        {"OPEN#", true, 0xD3},
        {"CLOSE#", true, 0xD4},
        {"FOR", true, 0xEB},     // found before OR
        {"xOR", true, 0xC5},
        {"LPRINT", true, 0xE0},  // before PRINT
        {"LLIST", true, 0xE1},   // before LIST
        {"xPOINT", true, 0xA9},  // before INT
        {"xINT", true, 0xBA},
        {"xBIN", true, 0xBF},    // IN comes before BIN
        {"CLS", true, 0xFB},     // a statement may start the line
        {"PI", true, 0},         // a function may not
        {"xPI", true, 0xA7},
        {"xSCREEN$", true, 0xAA},
        {"a<=", true, 0xC7},
        {"x", true, 0},
        {"\xA3", false, 0},      // bytes from 0x80 never match letters
    };
    for (const Case &c : cases)
        EXPECT_EQ(match(c.text, c.case_sensitive), c.token) << c.text;
}

TEST(CompCom, LooksAtNoByteAfterK)
{
    const uint8_t text[] = "PRINTX";
    EXPECT_EQ(comp_com(text, 4, true), 0xF5);
    EXPECT_EQ(comp_com(text, 5, true), 0);
}

} // namespace
