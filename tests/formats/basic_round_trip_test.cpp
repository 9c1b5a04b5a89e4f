// Programs listed and tokenised again come back as they were.
#include <gtest/gtest.h>

#include "codec_bytes.h"
#include "memory_streams.h"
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

std::vector<uint8_t> tokenised(const std::string &text)
{
    TestSource in(bytes_of(text));
    Tokenised t = tokenise(in, true, SIZE_MAX);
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

} // namespace
