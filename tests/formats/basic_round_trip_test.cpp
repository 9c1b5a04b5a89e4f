// Programs listed and tokenised again come back as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <cctype>
#include <cstdio>
#include <unistd.h>

#include "codec_bytes.h"
#include "memory_streams.h"
#include "formats/basic.h"
#include "formats/listing.h"
#include "formats/tokeniser.h"

namespace {

std::string listed(const std::vector<uint8_t> &program)
{
    TestSource in(program);
    TestSink text;
    EXPECT_EQ(list_basic(in, static_cast<uint32_t>(program.size()), text).error, ListingResult::None);
    return text_of(text.bytes);
}

std::vector<uint8_t> tokenised(const std::string &text, bool case_sensitive = true)
{
    TestSource in(bytes_of(text));
    Tokenised t = tokenise(in, case_sensitive, SIZE_MAX);
    EXPECT_EQ(t.error, Tokenised::None) << text;
    return t.program;
}

// A program of one line 10 with `body` (its closing ENTER included),
// followed by line 20 CLS so that a line end lost shows.
std::vector<uint8_t> program_of(const std::string &body)
{
    std::vector<uint8_t> b = hex(body);
    std::vector<uint8_t> p = {0, 10, static_cast<uint8_t>(b.size()), static_cast<uint8_t>(b.size() >> 8)};
    p.insert(p.end(), b.begin(), b.end());
    for (uint8_t c : hex("00 14 02 00 FB 0D"))
        p.push_back(c);
    return p;
}

// The listing shows what each program holds, and importing it gives back
// the program byte for byte; a second trip gives the same again.
TEST(BasicRoundTrip, ProgramsComeBackAsTheyWere)
{
    struct Case {
        const char *body, *listing;
    } cases[] = {
        // ^ in an expression, in a string, in a comment: never an escape.
        {"F5 32 0E 00 00 02 00 00 5E 31 30 0E 00 00 0A 00 00 0D", "PRINT 2^ 10"},
        {"F5 22 78 5E 79 22 0D", "PRINT \"x^ y\""},
        {"F5 22 5E 20 20 22 0D", "PRINT \"^   \""},
        {"EA 32 5E 31 30 0D", "REM 2^ 10"},
        // A comment as typed on a Spectrum, and one that starts with spaces.
        {"EA 68 69 0D", "REM hi"},
        {"EA 20 20 68 69 0D", "REM   hi"},
        {"F5 31 0E 00 00 01 00 00 3A EA 0D", "PRINT 1: REM "},
        // BIN shows its value in binary digits.
        {"F5 C4 31 30 31 0E 00 00 05 00 00 0D", "PRINT BIN 101"},
        {"F5 C4 30 0E 00 00 00 00 00 2B C4 31 31 0E 00 00 03 00 00 0D", "PRINT BIN 0+ BIN 11"},
        // A control code whose parameter would be the line's ENTER.
        {"F5 10 0D", "PRINT ^10"},
        {"F5 13 0D", "PRINT ^13"},
        {"F5 17 0D", "PRINT ^17"},
        {"F5 16 0D", "PRINT ^16"},
        {"F5 16 05 0D", "PRINT ^16^05"},
        // In the middle of a line a 0x0D is a parameter as any other.
        {"F5 16 0D 05 3B 31 0E 00 00 01 00 00 0D", "PRINT ^16^0D^05;1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        std::vector<uint8_t> program = program_of(c.body);
        std::string text = listed(program);
        EXPECT_EQ(text, std::string("10 ") + c.listing + "\n20 CLS \n");
        std::vector<uint8_t> back = tokenised(text);
        EXPECT_EQ(back, program);
        EXPECT_EQ(tokenised(listed(back)), back);
    }
}

// A floating number lists with six decimals when they give back its five
// bytes, otherwise as the shortest text that does.
TEST(BasicRoundTrip, NumbersListAsTextThatGivesBackTheirBytes)
{
    struct Case {
        const char *value, *listing;
    } cases[] = {
        {"1.5", "1.500000"},
        {"0.125", "0.125000"},
        {"1E-7", "1E-07"},
        {"0.00000049", "4.9E-07"},
        {"3.14159265", "3.14159265"},
        {"1E10", "10000000000.000000"},
        {"3.", "3."}, // a whole value in the floating form
        {"1E38", "100000000011597506478361933307703197696.000000"}, // six decimals give it back
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        uint8_t five[5];
        ASSERT_EQ(hidden_number(c.value, five), NumberError::None);
        // The program holds the digits the listing shows, so that it
        // comes back byte for byte.
        std::vector<uint8_t> program = {0, 10, 0, 0, 0xF5};
        for (const char *p = c.listing; *p; ++p)
            program.push_back(static_cast<uint8_t>(*p));
        program.push_back(0x0E);
        program.insert(program.end(), five, five + 5);
        program.push_back(0x0D);
        program[2] = static_cast<uint8_t>(program.size() - 4);
        std::string text = listed(program);
        EXPECT_EQ(text, std::string("10 PRINT ") + c.listing + "\n");
        EXPECT_EQ(tokenised(text), program);
    }
}

std::string file_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of a program as their numbers and bodies, with the digit
// texts of the numbers left out: the listing shows values, not digits.
// Empty parameter slots are left out too.
std::vector<std::string> values_of(const std::vector<uint8_t> &program)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i + 4 <= program.size();) {
        size_t end = std::min(program.size(), i + 4 + (program[i + 2] | program[i + 3] << 8));
        std::vector<uint8_t> body;
        for (size_t k = i + 4; k < end; ++k) {
            if (program[k] == NUMBER_MARK) {
                auto digit = [](uint8_t c) { return std::strchr("0123456789.Ee+-", c) && c; };
                while (!body.empty() && digit(body.back()))
                    body.pop_back();
                // An empty DEF FN parameter slot after a name: zmakebas
                // leaves it out, the import puts it in.
                const bool slot = !body.empty() && (std::isalpha(body.back()) || body.back() == '$') &&
                                  k + 5 < end && std::all_of(&program[k + 1], &program[k + 6], [](uint8_t b) { return b == 0; });
                if (slot) {
                    k += 5;
                    continue;
                }
                body.insert(body.end(), program.begin() + static_cast<long>(k),
                            program.begin() + static_cast<long>(std::min(end, k + 6)));
                k += 5;
            } else {
                body.push_back(program[k]);
            }
        }
        std::string line = std::to_string(program[i] << 8 | program[i + 1]) + ":";
        for (uint8_t c : body) {
            char b[4];
            std::snprintf(b, sizeof b, " %02X", c);
            line += b;
        }
        lines.push_back(line);
        i = end;
    }
    return lines;
}

// Programs tokenised from varied texts, by this tokeniser and by zmakebas
// where it is installed: the first trip through the listing keeps every
// line, token, hidden value, string and comment; the second changes
// nothing at all.
TEST(BasicRoundTrip, CorpusSurvivesTwoTrips)
{
    struct Source {
        const char *file;
        bool case_sensitive;
    } sources[] = {
        {"tests/fixtures/frompc/corpus_any_case.bas", false},
        {"tests/fixtures/frompc/corpus_case_sensitive.bas", true},
        {"tests/fixtures/topc/roundtrip.bas", true},
    };
    const bool have_zmakebas = std::system("command -v zmakebas >/dev/null 2>&1") == 0;
    for (const Source &s : sources) {
        SCOPED_TRACE(s.file);
        std::string text = file_text(s.file);
        ASSERT_FALSE(text.empty());
        std::vector<std::vector<uint8_t>> programs = {tokenised(text, s.case_sensitive)};
        if (have_zmakebas) {
            // A name of this run's own: another user's file of a fixed
            // name could not be replaced.
            std::string raw = testing::TempDir() + "round_trip-XXXXXX";
            int fd = mkstemp(raw.data());
            ASSERT_GE(fd, 0);
            close(fd);
            std::string cmd = "zmakebas -r -o '" + raw + "' '" + s.file + "' >/dev/null 2>&1";
            ASSERT_EQ(std::system(cmd.c_str()), 0);
            programs.push_back(bytes_of(file_text(raw)));
            unlink(raw.c_str());
        }
        for (const std::vector<uint8_t> &program : programs) {
            std::vector<uint8_t> first = tokenised(listed(program));
            EXPECT_EQ(values_of(first), values_of(program));
            EXPECT_EQ(tokenised(listed(first)), first);
        }
    }
}

} // namespace
