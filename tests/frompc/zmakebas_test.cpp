// The tokenised program against zmakebas (a black box) on the same text:
// equal byte for byte on a corpus of listings, and every deliberate
// difference listed with its reason.
#include <gtest/gtest.h>

#include <fstream>

#include "import_support.h"

namespace {

class AgainstZmakebas : public Import {
protected:
    void SetUp() override
    {
        Import::SetUp();
        if (!zmakebas_available())
            GTEST_SKIP() << "zmakebas is not installed";
    }
};

// Binary mode keeps the line ends as they are in the file. The path is relative, so the tests must
// run from the directory that holds tests/. A file that cannot be opened gives an empty string
// rather than an error, so the caller has to check for that.
std::string fixture(const std::string &name)
{
    std::ifstream in("tests/fixtures/frompc/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines of a program, one string of hexadecimal bytes each, so that a
// difference shows the line it is in.
std::vector<std::string> lines_of(const std::vector<uint8_t> &program)
{
    std::vector<std::string> lines;
    // One to three bytes left at the end are too few for a line header and are dropped here.
    for (size_t i = 0; i + 4 <= program.size();) {
        // The length is stored low byte first and does not count the four header bytes: 05 00 in
        // the first line gives end = 0 + 4 + 5 = 9. Limiting it to the program's size keeps the
        // iterators in range when a length reaches past the end.
        size_t end = std::min(program.size(), i + 4 + (program[i + 2] | program[i + 3] << 8));
        lines.push_back(dump(std::vector<uint8_t>(program.begin() + static_cast<long>(i),
                                                  program.begin() + static_cast<long>(end))));
        i = end;
    }
    return lines;
}

TEST_F(AgainstZmakebas, CorpusGivesTheSameProgram)
{
    struct Corpus {
        const char *file;
        bool case_sensitive;
    } corpora[] = {{"corpus_any_case.bas", false}, {"corpus_case_sensitive.bas", true}};
    for (const Corpus &c : corpora) {
        new_disk();
        std::string text = fixture(c.file);
        ASSERT_FALSE(text.empty()) << c.file;
        std::vector<uint8_t> ours = tokenise(text, c.case_sensitive);
        std::vector<uint8_t> theirs = zmakebas(pc_path("PROG.BAS"), pc_dir);
        ASSERT_FALSE(theirs.empty()) << c.file;
        EXPECT_EQ(lines_of(ours), lines_of(theirs)) << c.file;
        // The comparison by lines does not see a tail too short for a header; this one does.
        EXPECT_EQ(ours, theirs) << c.file;
    }
}

TEST_F(AgainstZmakebas, DeliberateDifferences)
{
    // In the DEF FN row these 6 bytes stand between 4 bytes and 4 more, which makes the body
    // length 14, stored as 0E 00.
    const std::vector<uint8_t> slot = hex("0E 00 00 00 00 00");
    struct Difference {
        std::string text;
        bool case_sensitive;
        // The whole stored line, header included. In the floating rows the exponent is offset by
        // 80h and the mantissa's top bit is implied: 84 20 00 00 00 is 2^4 * A0h/100h = 16 * 0.625
        // = 10.
        std::vector<uint8_t> ours;
        const char *reason;
    } differences[] = {
        {"10 PRINT \"^41\"\n", true, hex("00 0A 05 00 F5 22 41 22 0D"),
         "^ and two hexadecimal digits is the escape of a byte in this program's text form"},
        {"10 PRINT \"\\a\"\n", true, hex("00 0A 06 00 F5 22 5C 61 22 0D"),
         "a backslash is a plain character here, not zmakebas's escape of block graphics and UDGs"},
        {"10 DEF FN f(x)=x\n", true, join({hex("00 0A 0E 00 CE 66 28 78"), slot, hex("29 3D 78 0D")}),
         "each DEF FN parameter gets its five-byte slot, as the Spectrum stores it"},
        {"10 PRINT 1.\n", true, hex("00 0A 0A 00 F5 31 2E 0E 81 00 00 00 00 0D"),
         "a number text ending in a point is stored in floating form"},
        {"10 PRINT 010\n", true, hex("00 0A 0B 00 F5 30 31 30 0E 84 20 00 00 00 0D"),
         "after a leading 0 the integer is read in octal (8), which is not the value: floating form"},
        {"10 PRINT 08\n", true, hex("00 0A 0A 00 F5 30 38 0E 84 00 00 00 00 0D"),
         "08 has no octal digit after its 0: the integer 0 is not the value, floating form"},
        {"10 PRINT 1E3\n", true, hex("00 0A 0B 00 F5 31 45 33 0E 8A 7A 00 00 00 0D"),
         "the integer at the start of 1E3 is 1, not the value: floating form"},
        {"10 PRINT 1E+2\n", true, hex("00 0A 0C 00 F5 31 45 2B 32 0E 87 48 00 00 00 0D"),
         "the integer at the start of 1E+2 is 1, not the value: floating form"},
        {"10 PRINT 1e5\n", true, hex("00 0A 0B 00 F5 31 45 35 0E 91 43 50 00 00 0D"),
         "the exponent letter of a number is stored as E"},
        {"10 PRINT A1\n", true, hex("00 0A 0A 00 F5 41 31 0E 00 00 01 00 00 0D"),
         "digits in a name are a number with its hidden bytes"},
        {"10 PRINT VAL$ a$\n", true, hex("00 0A 05 00 F5 AE 61 24 0D"),
         "VAL$ is a keyword of its own, not VAL followed by $"},
        {"10 LET TOTAL=1\n", true, hex("00 0A 0E 00 F1 CC 54 41 4C 3D 31 0E 00 00 01 00 00 0D"),
         "keywords are found wherever their text stands, also inside names"},
        {"10 LET total=1\n", false, hex("00 0A 0E 00 F1 CC 74 61 6C 3D 31 0E 00 00 01 00 00 0D"),
         "not case-sensitive, a lower-case name holding a keyword is broken up too"},
        {"10 PRINT \"a^ b\"\n", true, hex("00 0A 07 00 F5 22 61 5E 62 22 0D"),
         "a ^ and one space is the ^ alone, in a string too"},
        {"10 REMark\n", true, hex("00 0A 05 00 EA 61 72 6B 0D"), "REM needs no space after it"},
        {"10 PLAY \"a\"\n", true, hex("00 0A 08 00 50 4C 41 59 22 61 22 0D"),
         "a function keyword is never recognised at the start of a line"},
        {"10:PRINT 1\n", true, hex("00 0A 09 00 F5 31 0E 00 00 01 00 00 0D"),
         "a colon after the line number is dropped like a space"},
        {"10 PRINT 1\r\n", true, hex("00 0A 09 00 F5 31 0E 00 00 01 00 00 0D"),
         "CR LF ends a line like LF"},
        {"20 CLS\n10 CLS\n", true, hex("00 14 02 00 FB 0D 00 0A 02 00 FB 0D"),
         "lines are stored in the order of the text, not refused when out of order"},
        {"10 print 1\n", true, hex("00 0A 0D 00 70 72 69 6E 74 31 0E 00 00 01 00 00 0D"),
         "case-sensitive, lower-case keywords stay text"},
        {"10 LET remain=5: PRINT 1\n", true,
         join({hex("00 0A 1F 00 F1"), bytes_of("remain=5"), hex("0E 00 00 05 00 00"), bytes_of(": PRINT 1"),
               hex("0E 00 00 01 00 00 0D")}),
         "the letters rem in any case end keyword recognition and space removal for the rest of the line"},
        {"10 PRINT 1E-39\n", true, hex("00 0A 0D 00 F5 31 45 2D 33 39 0E 00 00 00 00 00 0D"),
         "a value below 2^-128 is zero, as on the Spectrum, rather than refused"},
    };
    for (const Difference &d : differences) {
        new_disk();
        EXPECT_EQ(tokenise(d.text, d.case_sensitive), d.ours) << d.text << d.reason;
        // Keeps the table honest: once zmakebas gives the same bytes, the row fails and prints the
        // reason that no longer holds. An empty result from zmakebas counts as a difference too,
        // since every row expects some bytes.
        EXPECT_NE(zmakebas(pc_path("PROG.BAS"), pc_dir), d.ours) << d.text << "no longer differs: " << d.reason;
    }
}

} // namespace
