// BASIC text in zmakebas's language: read as zmakebas reads it (a black
// box, run on a generated corpus), written so that it and zmakebas give
// back the program byte for byte.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "codec_bytes.h"
#include "memory_streams.h"
#include "formats/basic.h"
#include "formats/basic_text.h"
#include "formats/tokeniser.h"

namespace {

std::vector<uint8_t> read_text(const std::string &text)
{
    BasicText t = read_basic_text(bytes_of(text));
    EXPECT_EQ(t.error, BasicText::None) << text << " (line " << t.text_line << ": " << t.detail << ")";
    return t.program;
}

std::string listed(const std::vector<uint8_t> &program, uint16_t auto_run = NO_AUTO_RUN)
{
    TestSource in(program);
    TestSink text;
    EXPECT_EQ(list_basic_text(in, static_cast<uint32_t>(program.size()), auto_run, text).error,
              ListingResult::None);
    return text_of(text.bytes);
}

std::string contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// zmakebas run on texts in a scratch directory of its own.
class Zmakebas {
public:
    Zmakebas()
    {
        char tmpl[] = "/tmp/tarnwick-zmakebas-XXXXXX";
        if (::mkdtemp(tmpl))
            dir = tmpl;
    }
    ~Zmakebas()
    {
        if (!dir.empty())
            std::system(("rm -rf '" + dir + "'").c_str());
    }
    static bool available() { return std::system("command -v zmakebas >/dev/null 2>&1") == 0; }
    // The raw program zmakebas makes of `text`; empty when it refuses it.
    // It never gets long: zmakebas loops on a text that ends in a '\'.
    std::vector<uint8_t> program(const std::string &text) const
    {
        std::ofstream(dir + "/in.bas", std::ios::binary) << text;
        std::remove((dir + "/out.raw").c_str());
        const std::string cmd =
            "timeout 60 zmakebas -r -o '" + dir + "/out.raw' '" + dir + "/in.bas' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0)
            return {};
        return bytes_of(contents(dir + "/out.raw"));
    }

private:
    std::string dir;
};

// The lines of a program as hexadecimal text, one string each, so that a
// difference shows the line it is in.
std::vector<std::string> lines_of(const std::vector<uint8_t> &program)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i + 4 <= program.size();) {
        const size_t end = std::min(program.size(), i + 4 + (program[i + 2] | program[i + 3] << 8));
        std::string line;
        char b[4];
        for (size_t k = i; k < end; ++k) {
            std::snprintf(b, sizeof b, "%02X ", program[k]);
            line += b;
        }
        lines.push_back(line);
        i = end;
    }
    return lines;
}

// The corpus: every keyword in both cases, names holding keyword texts,
// every control code, UDGs, block graphics, pound and copyright, the power
// operator, numbers in every written form zmakebas and the editor store
// alike, comments, continued lines and the autorun line.
std::string corpus()
{
    std::string t = "#autorun 20\n# a comment line, and a blank line after it\n\n";
    unsigned n = 10;
    auto line = [&](const std::string &body) {
        t += std::to_string(n) + " " + body + "\n";
        n += 10;
    };
    for (int e = 0; e < KEYWORDS; ++e) {
        const std::string k = commands[e];
        // VAL$ and DEF FN are among the differences below; BIN wants
        // binary digits after it.
        if (FIRST_TOKEN + e == 0xAE || FIRST_TOKEN + e == TOKEN_DEF_FN || FIRST_TOKEN + e == TOKEN_BIN)
            continue;
        std::string lower = k;
        for (char &c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string spaceless = k;
        spaceless.erase(std::remove(spaceless.begin(), spaceless.end(), ' '), spaceless.end());
        line("PRINT 1:" + k + " x:" + lower + "(2):" + spaceless + "3");
    }
    line("randomise 1:RANDOMISE:Go Sub 5:dEf Fn");
    line("LET total=1: LET interest=2: IF n$=\"a\" THEN PRINT n$");
    line("LET printer=1: LET footnote=2: LET into=3: LET tone=4: LET stopped=5: LET formation=6");
    line("LET sinx=cosy+tand: LET att=lenx: LET binary=notion: LET chr=stepper");
    line("PRINT a1print, x$print, \"print\" print, (print), print_a, 1chr$(1), chr$a, str$a");
    line("PRINT 2^10, x^ab, a^-1, \"2^10\"");
    line("PRINT \"`\";`;\"\\*\";\\*");
    std::string codes = "PRINT \"";
    for (int c = 0; c < 32; ++c)
        codes += "\\{" + std::to_string(c) + "}";
    line(codes + "\"");
    line("PRINT \\{16}\\{2}\\{17}\\{0x07}\\{022}\\{0X41};\"x\"");
    line("PRINT \"\\a\\b\\c\\d\\e\\f\\g\\h\\i\\j\\k\\l\\m\\n\\o\\p\\q\\r\\s\\t\\u\"");
    line("PRINT \"\\A\\B\\C\\D\\E\\F\\G\\H\\I\\J\\K\\L\\M\\N\\O\\P\\Q\\R\\S\\T\\U\"");
    line("PRINT \"\\  \\ '\\' \\''\\ .\\ :\\'.\\':\\. \\.'\\: \\:'\\..\\.:\\:.\\::\"");
    line("PRINT \"\\\\\\@\";\\\\;1");
    line("PRINT 0, 1, 10, 007, 00, 65535, 65536, 4294967295, 123456789");
    line("PRINT .5, 0.5, 0.1, .1, 1.5, 3.14159265358979, 0.001, 99999.99, 1.0, 1.00, 0.0, 5.0e0");
    line("PRINT 1e5, 1E-3, 1e-30, 1e38, 1.7e38, 1E0, 1e+9, 0.99999999999, 1.9999999999");
    line("PRINT 1E3, 2E2, 1E1, 1E4, 6E4, 1E+2, 1., 5.");
    line("PRINT 1 2, 1.2.3, 1e, 1ex, a1e5, x1.5, e1");
    line("PRINT BIN 101, BIN 0, BIN 11111111111111111, BIN 0x1234, bin 0xffff, BIN");
    line("REM keywords print and numbers 10 are a comment: \\a\\{65}\"");
    line("REM  two spaces, one of them the comment's");
    line("PRINT 1: REM after a statement");
    line("PRINT \"a:rem x\": PRINT \"unclosed");
    line("LET a = b + c : PRINT a b ; \"a  b\"");
    line("GO TO 10: go to 20: goto 30: GO SUB 40: gosub 50: OPEN #4: open#5: CLOSE #4: close#5");
    line("PRINT 1;\\\n   2;\\\n\"continued\"");
    t += "   " + std::to_string(n) + "   PRINT \"indented line number\"\n";
    n += 10;
    t += std::to_string(n) + "\tPRINT\t\"tabs\"\n";
    n += 10;
    line("");
    line("INPUT \"name\";n$: DATA 1,\"x\": READ a: LPRINT a: LLIST: NEW");
    return t;
}

// Where this program's reading differs from zmakebas on purpose: the
// Spectrum's own editor stores the text so.
struct Difference {
    std::string text;
    std::vector<uint8_t> ours;
    const char *reason;
};

std::vector<Difference> differences()
{
    auto line10 = [](const std::string &body) {
        std::vector<uint8_t> b = hex(body);
        std::vector<uint8_t> p = {0, 10, static_cast<uint8_t>(b.size()), static_cast<uint8_t>(b.size() >> 8)};
        p.insert(p.end(), b.begin(), b.end());
        return p;
    };
    return {
        {"10 DEF FN f(x,y)=x\n", line10("CE 66 28 78 0E 00 00 00 00 00 2C 79 0E 00 00 00 00 00 29 3D 78 0D"),
         "each DEF FN parameter gets its slot"},
        {"10 DEF FN f()=1\n", line10("CE 66 28 29 3D 31 0E 00 00 01 00 00 0D"), "no parameter, no slot (same)"},
        {"10 PRINT VAL$ a$\n", line10("F5 AE 61 24 0D"), "VAL$ is a keyword of its own, not VAL and $"},
        {"10 LET a12=1\n", line10("F1 61 31 32 3D 31 0E 00 00 01 00 00 0D"),
         "the digits of a name are the name's, with no hidden number"},
        {"10 PRINT 10E-1\n", line10("F5 31 30 45 2D 31 0E 81 00 00 00 00 0D"),
         "the editor divides for a negative exponent: floating form"},
        {"10 PRINT 2.5E+2\n", line10("F5 32 2E 35 45 2B 32 0E 88 7A 00 00 00 0D"),
         "a digit after the point is a division: floating form"},
        {"10 PRINT 50E-1\n", line10("F5 35 30 45 2D 31 0E 83 20 00 00 00 0D"), "floating form"},
        {"10 PRINT 1.5E1\n", line10("F5 31 2E 35 45 31 0E 84 70 00 00 00 0D"), "floating form"},
        {"10 PRINT .5e1\n", line10("F5 2E 35 65 31 0E 83 20 00 00 00 0D"), "floating form"},
        {"10 PRINT 1\r\n", line10("F5 31 0E 00 00 01 00 00 0D"), "CR LF ends a line as LF does"},
        {"10 PRINT \"\xC2\xA3\xC2\xA9\"\n", line10("F5 22 60 7F 22 0D"), "a UTF-8 pound or copyright sign is the Spectrum's"},
    };
}

class BasicTextVsZmakebas : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Zmakebas::available())
            GTEST_SKIP() << "zmakebas is not installed";
    }
    Zmakebas zmakebas;
};

TEST_F(BasicTextVsZmakebas, CorpusReadsAsZmakebasReadsIt)
{
    const std::string text = corpus();
    const BasicText ours = read_basic_text(bytes_of(text));
    ASSERT_EQ(ours.error, BasicText::None) << "line " << ours.text_line << ": " << ours.detail;
    const std::vector<uint8_t> theirs = zmakebas.program(text);
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(lines_of(ours.program), lines_of(theirs));
    EXPECT_EQ(ours.auto_run, std::optional<uint16_t>(20));
}

TEST_F(BasicTextVsZmakebas, DeliberateDifferences)
{
    for (const Difference &d : differences()) {
        EXPECT_EQ(lines_of(read_text(d.text)), lines_of(d.ours)) << d.text << d.reason;
        if (std::string(d.reason).find("(same)") == std::string::npos) {
            EXPECT_NE(zmakebas.program(d.text), d.ours) << d.text << "no longer differs: " << d.reason;
        }
    }
}

// Programs whose text the lister writes and both readers read back.
std::vector<std::vector<uint8_t>> programs_to_list(const Zmakebas &zmakebas)
{
    std::vector<std::vector<uint8_t>> programs;
    programs.push_back(read_text(corpus()));
    for (const Difference &d : differences())
        programs.push_back(d.ours);
    // The fixtures: a zmakebas source, and the listing-form corpora as the
    // menus' tokeniser makes them.
    programs.push_back(zmakebas.program(contents("tests/fixtures/topc/roundtrip.bas")));
    for (const char *f : {"tests/fixtures/frompc/corpus_any_case.bas", "tests/fixtures/frompc/corpus_case_sensitive.bas"}) {
        TestSource in(bytes_of(contents(f)));
        Tokenised t = tokenise(in, false, SIZE_MAX);
        EXPECT_EQ(t.error, Tokenised::None) << f;
        programs.push_back(t.program);
    }
    // Lines the editor could never make: random bytes, hidden numbers
    // that disagree with their digits, slots with values in them.
    std::mt19937 random(24);
    std::vector<uint8_t> odd;
    for (unsigned line = 1; line <= 300; ++line) {
        std::vector<uint8_t> body;
        const size_t len = random() % 40;
        for (size_t k = 0; k < len; ++k)
            body.push_back(static_cast<uint8_t>(random()));
        body.push_back(BASIC_ENTER);
        odd.push_back(static_cast<uint8_t>(line >> 8));
        odd.push_back(static_cast<uint8_t>(line));
        odd.push_back(static_cast<uint8_t>(body.size()));
        odd.push_back(static_cast<uint8_t>(body.size() >> 8));
        odd.insert(odd.end(), body.begin(), body.end());
    }
    programs.push_back(odd);
    for (const char *body : {"F5 31 32 0E 00 00 07 00 00 0D",             // 12 holding 7
                             "F5 31 0E 81 00 00 00 00 0D",                // 1 in floating form
                             "F5 32 0E 00 00 02 00 00 0E 00 00 03 00 00 0D", // two hidden numbers
                             "CE 66 28 78 0E 00 00 05 00 00 29 3D 78 0D", // a slot holding 5
                             "CE 66 28 78 29 3D 78 0D",                   // no slot, as zmakebas makes it
                             "F5 22 5C 22 0D",                            // a backslash last in a string
                             "EA 61 5C 0D",                               // and last in a comment
                             "F5 20 20 61 0D", "F1 61 74 3D 31 0E 00 00 01 00 00 0D", "F5 61 31 32 33 0D",
                             "F5 C4 32 0E 00 00 02 00 00 0D", "F5 0E 0D", "F5 31 0D"}) {
        std::vector<uint8_t> b = hex(body);
        std::vector<uint8_t> p = {0, 10, static_cast<uint8_t>(b.size()), 0};
        p.insert(p.end(), b.begin(), b.end());
        programs.push_back(p);
    }
    return programs;
}

TEST_F(BasicTextVsZmakebas, ListedProgramsReadBackAsTheyWere)
{
    unsigned k = 0;
    for (const std::vector<uint8_t> &program : programs_to_list(zmakebas)) {
        SCOPED_TRACE("program " + std::to_string(k++));
        ASSERT_FALSE(program.empty());
        const std::string text = listed(program, 10);
        const BasicText again = read_basic_text(bytes_of(text));
        ASSERT_EQ(again.error, BasicText::None) << text;
        EXPECT_EQ(lines_of(again.program), lines_of(program)) << text;
        EXPECT_EQ(again.auto_run, std::optional<uint16_t>(10));
        EXPECT_EQ(lines_of(zmakebas.program(text)), lines_of(program)) << text;
    }
}

// The text shows the program as it was typed where it can.
TEST(BasicText, ListsKeywordsNamesAndDigits)
{
    struct Case {
        const char *text, *listed;
    } cases[] = {
        {"10 let total=1: print interest;n$\n", "10 LET total=1: PRINT interest;n$\n"},
        {"10 if a=.2 then go to 10\n", "10 IF a=.2 THEN GO TO 10\n"},
        {"10 print 2^10,x^ab,\"`\";`\n", "10 PRINT 2^10,x^ab,\"`\";`\n"},
        {"10 print \"\\a\\*\\:.\\\\\"\n", "10 PRINT \"\\a\\*\\:.\\\\\"\n"},
        {"10 rem  x\\\n", "10 REM  x\n"},
        {"10 print at 1,2;chr$ 65;int (x)\n", "10 PRINT AT 1,2;CHR$ 65;INT (x)\n"},
        {"10 print a<>b,a<=b\n", "10 PRINT a<>b,a<=b\n"},
        {"10\n", "10\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(listed(read_text(c.text)), c.listed) << c.text;
    EXPECT_EQ(listed(read_text("10 CLS\n"), 10), "#autorun 10\n10 CLS\n");

    // What is written in escapes, so that zmakebas reads it back too.
    const struct {
        const char *body, *listed;
    } escaped[] = {
        {"CE 66 28 78 0E 00 00 00 00 00 29 3D 78 0D", "DEF FN f(x\\{14}\\{0}\\{0}\\{0}\\{0}\\{0})=x"},
        {"CE 66 28 78 29 3D 78 0D", "DEF FN f(x\\{41}=x"}, // no slot: zmakebas made it
        {"F1 61 31 32 3D 31 0E 00 00 01 00 00 0D", "LET a1\\{50}=1"},
        {"F5 AE 61 24 0D", "PRINT \\{174}a$"},
        {"F5 31 0E 81 00 00 00 00 0D", "PRINT \\{49}\\{14}\\{129}\\{0}\\{0}\\{0}\\{0}"},
        {"F5 20 61 0D", "PRINT \\{32}a"},
        {"F1 61 74 3D 31 0E 00 00 01 00 00 0D", // a 48K name that reads as AT: the whole line
         "\\{241}\\{97}\\{116}\\{61}\\{49}\\{14}\\{0}\\{0}\\{1}\\{0}\\{0}"},
    };
    for (const auto &e : escaped) {
        std::vector<uint8_t> b = hex(e.body);
        std::vector<uint8_t> p = {0, 10, static_cast<uint8_t>(b.size()), 0};
        p.insert(p.end(), b.begin(), b.end());
        EXPECT_EQ(listed(p), std::string("10 ") + e.listed + "\n") << e.body;
    }
}

TEST(BasicText, RefusesWhatCannotBeRead)
{
    struct Case {
        const char *text;
        BasicText::Error error;
        unsigned line;
    } cases[] = {
        {"10 CLS\nPRINT\n", BasicText::NoLineNumber, 2},
        {"  # not a comment: not in the first column\n", BasicText::NoLineNumber, 1},
        {"10000 CLS\n", BasicText::LineNumber, 1},
        {"10 PRINT \\{256}\n", BasicText::BadEscape, 1},
        {"10 PRINT \\{12\n", BasicText::BadEscape, 1},
        {"10 CLS\n20 PRINT \\.x\n", BasicText::BadEscape, 2},
        {"10 PRINT BIN 2\n", BasicText::BadBin, 1},
        {"10 PRINT \\\n1e39\n", BasicText::NumberTooBig, 1},
    };
    for (const Case &c : cases) {
        const BasicText t = read_basic_text(bytes_of(c.text));
        EXPECT_EQ(t.error, c.error) << c.text;
        EXPECT_EQ(t.text_line, c.line) << c.text;
    }
    // A '\' that ends the text ends the line.
    EXPECT_EQ(read_text("10 CLS\\"), hex("00 0A 02 00 FB 0D"));
    // Any text is read or refused: escapes, numbers and keywords cut off
    // at the end of a line or of the text never read past it.
    std::mt19937 random(7);
    const std::string pieces[] = {"10 ", "\\", "\\{", "}", "0x", "BIN ", "1e", "E+", ".", "\"", "REM", "DEF FN ",
                                  "(", ")", ",", "\n", "#autorun ", "\r", "GO ", "\xC2", "9", "a", " "};
    for (unsigned k = 0; k < 2000; ++k) {
        std::string text;
        for (size_t n = random() % 30; n > 0; --n)
            text += pieces[random() % std::size(pieces)];
        read_basic_text(bytes_of(text));
    }
}

} // namespace
