// The tokeniser on its own, with no disk.
#include <gtest/gtest.h>

#include <cstring>

#include "codec_bytes.h"
#include "memory_streams.h"
#include "formats/tokeniser.h"

namespace {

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
        ASSERT_EQ(hidden_number(c.text, five), NumberError::None) << c.text;
        EXPECT_EQ(std::vector<uint8_t>(five, five + 5), hex(c.bytes)) << c.text;
    }
}

TEST(HiddenNumber, ALonePointIsBadAndHugeNumbersTooBig)
{
    uint8_t five[5];
    EXPECT_EQ(hidden_number(".", five), NumberError::Bad);
    EXPECT_EQ(hidden_number("..5", five), NumberError::Bad);
    EXPECT_EQ(hidden_number("1E400", five), NumberError::TooBig);
    EXPECT_EQ(hidden_number("2E38", five), NumberError::TooBig);
    EXPECT_EQ(hidden_number("1E38", five), NumberError::None);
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

Tokenised tokenised(const std::string &text, bool case_sensitive = false, size_t limit = SIZE_MAX)
{
    TestSource source(bytes_of(text));
    return tokenise(source, case_sensitive, limit);
}

// Every line of the text in order, each with where it ends in the program
// and how many reads of the text it had taken; the end of the text is one
// read more.
TEST(Tokenise, LinesAndTheReadsTheyTook)
{
    const std::string text = "10 PRINT \"HELLO\": GO TO 10\r\n20 CLS\n\n30 BEEP .5,1";
    Tokenised t = tokenised(text);
    ASSERT_EQ(t.error, Tokenised::None);
    EXPECT_EQ(t.program, hex("00 0A 13 00 F5 22 48 45 4C 4C 4F 22 3A EC 31 30 0E 00 00 0A 00 00 0D"
                             " 00 14 02 00 FB 0D"
                             " 00 1E 12 00 D7 2E 35 0E 80 00 00 00 00 2C 31 0E 00 00 01 00 00 0D"));
    ASSERT_EQ(t.lines.size(), 3u);
    EXPECT_EQ(t.lines[0].end, 23u);
    EXPECT_EQ(t.lines[1].end, 29u);
    EXPECT_EQ(t.lines[2].end, t.program.size());
    // A line is read to its CR or LF; the LF after a CR goes with the
    // search for the next line's number.
    EXPECT_EQ(t.lines[0].reads, text.find('\r') + 1);
    EXPECT_EQ(t.lines[1].reads, text.find("\n\n") + 1);
    // The last line ends at the end of the text, which is one read more.
    EXPECT_EQ(t.lines[2].reads, text.size() + 1);
    EXPECT_EQ(t.reads, text.size() + 1);
    EXPECT_FALSE(t.cut);
}

// A refusal names the line and the number text the messages show, and the
// program keeps the lines before it.
TEST(Tokenise, RefusalsSayWhereAndWhy)
{
    struct Case {
        std::string text;
        Tokenised::Error error;
        unsigned line;
        const char *number;
    } cases[] = {
        {"10 CLS\n10000 PRINT\n", Tokenised::LineNumber, 0, ""},
        {"10 CLS\n20 PRINT \"a\n", Tokenised::OddQuotes, 20, ""},
        {"10 CLS\n30 PRINT 1+.\n", Tokenised::BadNumber, 30, "."},
        {"10 CLS\n40 PRINT 3E38\n", Tokenised::NumberTooBig, 40, "3E38"},
        {"10 CLS\n50 PRINT 1" + std::string(99, '0') + "\n", Tokenised::NumberTooLong, 50, ""},
        {"10 CLS\n60 REM" + std::string(1021, 'x') + "\n", Tokenised::LineTooLong, 60, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 30));
        Tokenised t = tokenised(c.text);
        EXPECT_EQ(t.error, c.error);
        EXPECT_EQ(t.line, c.line);
        EXPECT_EQ(t.number, c.number);
        EXPECT_EQ(t.program, hex("00 0A 02 00 FB 0D"));
        EXPECT_EQ(t.lines.size(), 1u);
    }
}

// Once the program passes the limit the rest of the text is not read: a
// later refusal goes unseen, and the program stops after the line that
// passed it.
TEST(Tokenise, StopsReadingPastTheLimit)
{
    std::string text;
    for (int n = 1; n <= 100; ++n)
        text += std::to_string(n) + " CLS\n";
    text += "200 PRINT \"odd\n";
    Tokenised whole = tokenised(text);
    EXPECT_EQ(whole.error, Tokenised::OddQuotes);

    Tokenised cut = tokenised(text, false, 13); // two lines of 6 bytes fit
    EXPECT_EQ(cut.error, Tokenised::None);
    EXPECT_TRUE(cut.cut);
    EXPECT_EQ(cut.lines.size(), 3u);
    EXPECT_EQ(cut.program.size(), 18u);
    EXPECT_EQ(cut.reads, cut.lines.back().reads);
}

// The byte that ends the line number is kept unexamined: a quote there
// starts no string, a ^ there keeps the space after it (so no escape
// follows), and BIN in the line's first three bytes is B and IN. An e
// after an exponent's sign goes on with the number, in capitals.
TEST(Tokenise, TheLineStartAndTheExponentSign)
{
    struct Case {
        const char *text, *program;
    } cases[] = {
        {"10\"PRINT\n", "00 0A 03 00 22 F5 0D"},
        {"10^ 41\n", "00 0A 0A 00 5E 34 31 0E 00 00 29 00 00 0D"},
        {"10 BIN 1\n", "00 0A 0A 00 42 BF 31 0E 00 00 01 00 00 0D"},
        {"10 PRINT 1E+e\n", "00 0A 0C 00 F5 31 45 2B 45 0E 81 00 00 00 00 0D"},
    };
    for (const Case &c : cases) {
        Tokenised t = tokenised(c.text);
        EXPECT_EQ(t.error, Tokenised::None) << c.text;
        EXPECT_EQ(t.program, hex(c.program)) << c.text;
    }
}

TEST(Tokenise, EmptyTextAndTextWithoutNumbers)
{
    for (const char *text : {"", "no numbers here\n", "\n\n\r"}) {
        Tokenised t = tokenised(text);
        EXPECT_EQ(t.error, Tokenised::None) << text;
        EXPECT_TRUE(t.program.empty()) << text;
        EXPECT_EQ(t.reads, std::strlen(text) + 1) << text;
    }
}

} // namespace
