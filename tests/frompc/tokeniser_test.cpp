// The BASIC tokeniser through the import of a text file: lines as they are
// stored on the disk, and the files it refuses.
#include <gtest/gtest.h>

#include <random>

#include "import_support.h"

namespace {

class Tokeniser : public Import {};

// A line as stored: number, body length, body.
std::vector<uint8_t> line(unsigned number, const std::vector<uint8_t> &body)
{
    return join({{static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number),
                  static_cast<uint8_t>(body.size()), static_cast<uint8_t>(body.size() >> 8)},
                 body});
}

// The hidden number of a small integer.
std::vector<uint8_t> small(unsigned v)
{
    return {0x0E, 0, 0, static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), 0};
}
const std::vector<uint8_t> slot = hex("0E 00 00 00 00 00");
const std::vector<uint8_t> cr = {0x0D};

TEST_F(Tokeniser, TheLineOfTheStoredFormat)
{
    std::vector<uint8_t> expected = hex("00 0A 13 00 F5 22 48 45 4C 4C 4F 22 3A EC 31 30 0E 00 00 0A 00 00 0D");
    EXPECT_EQ(tokenise("10 PRINT \"HELLO\": GO TO 10\r\n"), expected);
    // The header and the entry say where the program is and how long.
    const uint8_t *e = entry_at(1);
    EXPECT_EQ(e[entry::TYPE], KIND_BASIC);
    EXPECT_EQ(e[entry::HEADER], 0);
    EXPECT_EQ(get16(e + entry::LENGTH), expected.size());
    EXPECT_EQ(get16(e + entry::START), 23755);
    EXPECT_EQ(get16(e + entry::PROG_LEN), expected.size());
    EXPECT_EQ(get16(e + entry::AUTO_RUN), 0xFFFF);
    std::vector<uint8_t> data = file_data(1, 9);
    EXPECT_EQ(data, std::vector<uint8_t>(e + entry::HEADER, e + entry::HEADER + 9));
}

TEST_F(Tokeniser, KeywordSpellings)
{
    struct Case {
        const char *text;
        bool case_sensitive;
        std::vector<uint8_t> body;
    } cases[] = {
        {"GOTO 1", false, join({hex("EC 31"), small(1), cr})},
        {"GO TO 1", true, join({hex("EC 31"), small(1), cr})},
        {"go to 1", false, join({hex("EC 31"), small(1), cr})},
        {"go to 1", true, join({bytes_of("goto1"), small(1), cr})},
        {"GO SUB 1", true, join({hex("ED 31"), small(1), cr})},
        {"DEF FN f()=1", true, join({hex("CE 66 28 29 3D 31"), small(1), cr})},
        {"DEFFN f()=1", true, join({hex("CE 66 28 29 3D 31"), small(1), cr})},
        {"OPEN # 4", true, join({hex("D3 34"), small(4), cr})},
        {"OPEN#4", true, join({hex("D3 34"), small(4), cr})},
        {"CLOSE #4", true, join({hex("D4 34"), small(4), cr})},
        // A name holding a keyword text is broken up unless case counts.
        {"LET total=1", false, join({hex("F1 CC 74 61 6C 3D 31"), small(1), cr})},
        {"LET total=1", true, join({hex("F1"), bytes_of("total=1"), small(1), cr})},
        // BIN with binary digits after it is BIN, the digits read in
        // binary; without them it is B and IN.
        {"PRINT BIN 101", true, join({hex("F5 C4 31 30 31"), small(5), cr})},
        {"PRINT bin 0", false, join({hex("F5 C4 30"), small(0), cr})},
        {"PRINT BIN 2", true, join({hex("F5 42 BF 32"), small(2), cr})},
        {"PRINT BIN", true, join({hex("F5 42 BF"), cr})},
        {"PRINT A1", true, join({hex("F5 41 31"), small(1), cr})},
        {"FOR i=1 TO 9 STEP 2", true,
         join({hex("EB 69 3D 31"), small(1), hex("CC 39"), small(9), hex("CD 32"), small(2), cr})},
        {"LPRINT INT x", true, join({hex("E0 BA 78"), cr})},
        {"PRINT POINT (1,2)", true, join({hex("F5 A9 28 31"), small(1), hex("2C 32"), small(2), hex("29"), cr})},
        {"IF a<=b THEN STOP", true, join({hex("FA 61 C7 62 CB E2"), cr})},
        // Keywords inside strings stay text, spaces in them too.
        {"PRINT \"GO TO 10\"", false, join({hex("F5"), bytes_of("\"GO TO 10\""), cr})},
        // A function keyword never starts a line: PLAY here stays text.
        {"PLAY \"a\"", true, join({bytes_of("PLAY\"a\""), cr})},
    };
    for (const Case &c : cases) {
        new_disk();
        EXPECT_EQ(tokenise(std::string("10 ") + c.text + "\n", c.case_sensitive), line(10, c.body)) << c.text;
    }
}

TEST_F(Tokeniser, RemCommentsAndEscapes)
{
    struct Case {
        const char *text;
        bool case_sensitive;
        std::vector<uint8_t> body;
    } cases[] = {
        // The one space after REM is the listing's; further spaces are the comment's.
        {"REM a b 12", true, join({hex("EA"), bytes_of("a b 12"), cr})},
        {"REM  a", true, join({hex("EA"), bytes_of(" a"), cr})},
        {"REM x^41y", true, join({hex("EA"), bytes_of("xAy"), cr})},
        {"PRINT 1: REM PRINT 2", true, join({hex("F5 31"), small(1), hex("3A EA"), bytes_of("PRINT 2"), cr})},
        // A lower-case rem in a word ends space removal and keyword
        // recognition, though it is no token; numbers still get their bytes.
        {"LET remainder=5: PRINT 1", true,
         join({hex("F1"), bytes_of("remainder=5"), small(5), bytes_of(": PRINT 1"), small(1), cr})},
        {"PRINT \"^10^02x\"", true, join({hex("F5 22 10 02 78 22"), cr})},
        // A ^ and one space is the ^ alone, in a string, a comment or
        // outside; so it never reads as the start of an escape.
        {"PRINT \"^ \"", true, join({hex("F5 22 5E 22"), cr})},
        {"PRINT \"^  x^ 41\"", true, join({hex("F5 22 5E 20 78 5E 34 31 22"), cr})},
        {"PRINT 2^ 10", true, join({hex("F5 32"), small(2), hex("5E 31 30"), small(10), cr})},
        {"REM ^ 10", true, join({hex("EA 5E 31 30"), cr})},
        {"PRINT ^ 1", true, join({hex("F5 5E 31"), small(1), cr})},
        {"PRINT \"^4g\"", true, join({hex("F5 22 5E 34 67 22"), cr})},
        {"PRINT \"^fF\"", true, join({hex("F5 22 FF 22"), cr})},
        // Bytes from 0x80 pass unchanged, in a string too.
        {"PRINT \"\xA3\x80\"\xA3", true, join({hex("F5 22 A3 80 22 A3"), cr})},
        // A token byte in a string starts neither a comment nor DEF FN.
        {"PRINT \"\xEA\";1", true, join({hex("F5 22 EA 22 3B 31"), small(1), cr})},
        {"PRINT \"\xCE,\"", true, join({hex("F5 22 CE 2C 22"), cr})},
    };
    for (const Case &c : cases) {
        new_disk();
        EXPECT_EQ(tokenise(std::string("10 ") + c.text + "\n", c.case_sensitive), line(10, c.body)) << c.text;
    }
}

TEST_F(Tokeniser, ParameterSlotsOfDefFn)
{
    EXPECT_EQ(tokenise("10 DEF FN f(x,y)=x*y\n", true),
              line(10, join({hex("CE 66 28 78"), slot, hex("2C 79"), slot, hex("29 3D 78 2A 79 0D")})));
    new_disk();
    EXPECT_EQ(tokenise("10 DEF FN f()=1: PRINT FN f(2,3)\n", true),
              line(10, join({hex("CE 66 28 29 3D 31"), small(1), hex("3A F5 A8 66 28 32"), small(2), hex("2C 33"),
                             small(3), hex("29 0D")})));
}

TEST_F(Tokeniser, NumbersAreStoredAsTyped)
{
    EXPECT_EQ(tokenise("10 PRINT 1e5;1E-5\n"),
              line(10, join({hex("F5"), bytes_of("1E5"), hex("0E 91 43 50 00 00 3B"), bytes_of("1E-5"),
                             hex("0E 70 27 C5 AC 47 0D")})));
}

TEST_F(Tokeniser, LineNumbersAndLineShapes)
{
    const auto one = line(0, join({hex("F5 31"), small(1), cr}));
    const auto two = line(9999, join({hex("F5 32"), small(2), cr}));
    const auto expected = join({one, two});
    for (const char *text : {"0 PRINT 1\n9999 PRINT 2\n", "0 PRINT 1\r\n9999 PRINT 2\r\n", "0 PRINT 1\r9999 PRINT 2\r",
                             "\n\n0 PRINT 1\n\n\n9999 PRINT 2", "0:PRINT 1\n9999PRINT 2\n",
                             "junk 0 PRINT 1\n55\n9999 PRINT 2\n77"}) {
        new_disk();
        EXPECT_EQ(tokenise(text), expected) << text;
    }
    // Lines stay in the order of the text, repeated numbers too.
    new_disk();
    EXPECT_EQ(tokenise("20 CLS\n10 CLS\n10 CLS\n"),
              join({line(20, hex("FB 0D")), line(10, hex("FB 0D")), line(10, hex("FB 0D"))}));
    // No line at all: an empty program.
    new_disk();
    EXPECT_EQ(tokenise("no numbers here\n"), std::vector<uint8_t>{});
    EXPECT_EQ(entry_at(1)[entry::TYPE], KIND_BASIC);
}

TEST_F(Tokeniser, ALineFillsTheLineBufferToItsLastByte)
{
    // REM, 1020 characters and the carriage return: 1024 bytes.
    auto stored = tokenise("10 REM" + std::string(1020, 'x') + "\n");
    ASSERT_EQ(stored.size(), 4u + 1 + 1020 + 1);
}

// Files the tokeniser refuses: the message, a key, and no entry.
TEST_F(Tokeniser, RefusedFilesLeaveNoEntry)
{
    struct Case {
        std::string text, message;
    } cases[] = {
        {"10000 PRINT\n", "\nLine numbers cannot be greater than 9999.\nPress any key."},
        {"10 PRINT\n70000000000000000000 PRINT\n", "\nLine numbers cannot be greater than 9999.\nPress any key."},
        {"10 PRINT \"a\"\n20 PRINT \"a\n", "\nThere must be an even number of quotes in line 20.\nPress any key."},
        {"10 REM \"\n", "\nThere must be an even number of quotes in line 10.\nPress any key."},
        {"10 PRINT .\n", "\nBad number :. in BASIC program at line 10.\nPress any key."},
        {"10 PRINT 2E38\n", "\nNumber too big :2E38 in BASIC program at line 10.\nPress any key."},
        {"10 PRINT 1" + std::string(99, '0') + "\n", "\nNumber too long in BASIC program at line 10.\nPress any key."},
        {"10 REM" + std::string(1021, 'x') + "\n",
         "\nLine 10 does not fit into the 1024-byte line buffer.\nPress any key."},
        {"10 PRINT \"" + std::string(60000, 'x') + "\"\n",
         "\nLine 10 does not fit into the 1024-byte line buffer.\nPress any key."},
    };
    for (const Case &c : cases) {
        new_disk();
        con->clear_output();
        write_pc_file("PROG.BAS", c.text);
        EXPECT_EQ(run_import("PROG.BAS", "PROG\r" + basic_keys(false) + " "), 0) << c.message;
        EXPECT_NE(output().find(c.message), std::string::npos) << c.message;
        EXPECT_FALSE(con->keys_left());
        EXPECT_EQ(entry_at(1)[entry::TYPE], 0) << c.message;
    }
}

TEST_F(Tokeniser, NumberTextOf99CharactersIsAccepted)
{
    std::string digits = "1." + std::string(97, '0');
    auto stored = tokenise("10 PRINT " + digits + "\n");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored, line(10, join({hex("F5"), bytes_of(digits), small(1), cr})));
}

} // namespace
