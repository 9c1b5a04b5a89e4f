// Type names, the +D/DISCiPLE <-> PC name conversions and name patterns.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "formats/kinds.h"
#include "formats/names.h"

namespace {

// Only the low five bits choose the name: 0x21 gives 1, 0xE4 gives 4 and 0x2A gives 10. Numbers
// past the named kinds, here 14 and 31, share one text.
TEST(FileType, NamesEveryKindAndIgnoresTheHighBits)
{
    // The texts are compared exactly, trailing spaces included, so a change of padding fails here.
    const struct {
        int type;
        const char *text;
    } cases[] = {
        {0, "Errased        "},  {1, "Basic "},          {2, "Numeric Array  "}, {3, "String Array   "},
        {4, "Code "},            {5, "48K Snapshot   "}, {6, "Microdrive     "}, {7, "Screen Snapshot"},
        {8, "Special        "},  {9, "128K Snapshot  "}, {10, "Opentype"},       {11, "Execute        "},
        {12, "Subdirectory   "}, {13, "Create         "}, {14, "What?          "}, {31, "What?          "},
        {0x21, "Basic "},        {0xE4, "Code "},        {0x2A, "Opentype"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(file_type(c.type), c.text) << c.type;
}

// A 10-character disk name: the text padded with spaces.
std::string mgt(const std::string &text) { return (text + std::string(10, ' ')).substr(0, 10); }

// The split depends on what follows the separator. "ABCDEF GHI" has three characters after its
// space and splits there; "ABCDE FGHI" has four, too many for an extension, so it is cut after
// eight and the space becomes an underscore.
TEST(MgtToMs, MakesEightDotThreeNames)
{
    // `trailing` is the number of spaces that bring `name` to ten characters.
    const struct {
        const char *name;
        int trailing;
        const char *pc;
    } cases[] = {
        {"GAME", 6, "GAME"},
        {"prog.bas", 2, "PROG.BAS"},
        {"ABCDEFGHIJ", 0, "ABCDEFGH.IJ"},
        {"1234567890", 0, "12345678.90"},
        {"AB CD", 5, "AB.CD"},
        {"ABCDEF GHI", 0, "ABCDEF.GHI"},
        {"ABCDE FGHI", 0, "ABCDE_FG.HI"},
        {"A.BC", 6, "A.BC"},
        {"A.B", 7, "A_B"},
        {"A B", 7, "A_B"},
        {"X.Y.Z", 5, "X.Y_Z"},
        {"run+load", 2, "RUN_LOAD"},
        {"my*game?", 2, "MY_GAME_"},
        {"SCREEN$", 3, "SCREEN$"},
        {"", 10, ""},
        // Path separators and other bytes no host name should get.
        {"../../etc", 1, "______ET.C"},
        {"a/b\\c", 5, "A_B_C"},
        {"AB/", 7, "AB_"},
        {"\x01\x7f\x80\xff", 6, "____"},
        {"ABCDEFGH.X", 0, "ABCDEFGH.X"},
        {"ABCDEFGH/\\", 0, "ABCDEFGH.__"},
        {"   ABC", 4, ".ABC"},
    };
    for (const auto &c : cases) {
        std::string name = std::string(c.name) + std::string(static_cast<size_t>(c.trailing), ' ');
        // A miscounted `trailing` stops the test here, before it can pass for a conversion error.
        ASSERT_EQ(name.size(), 10u) << c.name;
        char dest[13];
        // The filler makes a missing terminator show up as stray Z characters.
        std::memset(dest, 'Z', sizeof dest);
        MGT_to_MS(name.c_str(), dest);
        EXPECT_STREQ(dest, c.pc) << '"' << name << '"';
    }
}

TEST(MgtToMs, AZeroByteEndsAShorterName)
{
    // In the last case the bytes after the zero belong to the literal, so reading on would bring
    // them into the result.
    const struct {
        const char *name, *pc;
    } cases[] = {{"GAME", "GAME"}, {"AB.C", "AB.C"}, {"prog bas", "PROG.BAS"}, {"", ""}, {"A\0BCDEFGHI", "A"}};
    for (const auto &c : cases) {
        char dest[13];
        MGT_to_MS(c.name, dest);
        EXPECT_STREQ(dest, c.pc) << c.name;
    }
}

TEST(MgtToMs, NeverLeavesASeparatorWhateverTheBytes)
{
    // Every byte value in every position of a name.
    for (int pos = 0; pos < 10; ++pos)
        for (int b = 1; b < 256; ++b) {
            // A fresh name each time keeps one replaced byte from carrying over to the next. Zero
            // is left out of the loop because it would end the name.
            std::string name = "ABCDEFGHIJ";
            name[static_cast<size_t>(pos)] = static_cast<char>(b);
            char dest[13];
            MGT_to_MS(name.c_str(), dest);
            std::string pc = dest;
            // Twelve is eight characters, a dot and three more, which with the terminator fills
            // `dest`.
            ASSERT_LE(pc.size(), 12u);
            EXPECT_EQ(pc.find_first_of("/\\"), std::string::npos) << pc;
            EXPECT_NE(pc, "..");
        }
}

TEST(MsToMgt, PadsWithSpacesAndCutsAtTen)
{
    char dest[11];
    MS_to_MGT("GAME.TAP", dest);
    // Comparing eleven bytes checks the terminator as well as the two padding spaces.
    EXPECT_EQ(std::string(dest, 11), std::string("GAME.TAP  \0", 11));
    MS_to_MGT("ABCDEFGH.TAP", dest);
    EXPECT_STREQ(dest, "ABCDEFGH.T");
    MS_to_MGT("lower.c", dest);
    EXPECT_STREQ(dest, "lower.c   ");
    // `dest` still holds the previous name, so all ten spaces must really be written.
    MS_to_MGT("", dest);
    EXPECT_STREQ(dest, "          ");
}

TEST(Compare, MatchesWildcardsWithoutRegardToCase)
{
    const struct {
        const char *pattern, *name;
        int result;
    } cases[] = {
        {"G*", "GAME", 1},       {"G?ME", "game", 1},    {"GAME", "GAMES", 0}, {"*", "ANYTHING", 1},
        {"*", "", 1},            {"game", "GAME", 1},    {"G?ME", "GAMES", 0}, {"??????????", "0123456789", 1},
        {"A*", "BCD", 0},        {"GAME.B?S", "game.bas", 1},
    };
    // Padding both sides makes length count: "GAME" fails against "GAMES" because its fifth
    // character is a space, not an S.
    for (const auto &c : cases)
        EXPECT_EQ(compare(mgt(c.pattern).c_str(), mgt(c.name).c_str()), c.result) << c.pattern << " " << c.name;
    // A pattern that is not padded does not match the spaces of a name.
    const char short_pattern[11] = "GAME";
    // The rest of the array is zero, so the fifth position sets a zero byte against a space.
    EXPECT_EQ(compare(short_pattern, mgt("GAME").c_str()), 0);
}

} // namespace
