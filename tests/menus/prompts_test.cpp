// errorp and instring over the headless console.
#include "console/console.h"
#include "menus/prompts.h"
#include "support/scenario.h"

namespace {

class Prompts : public Scenario {};

TEST_F(Prompts, AcknowledgeTakesAnyKeyAndGivesZero)
{
    for (const char *key : {"a", "\r", "\x1b[A", "N"}) {
        con->clear_output();
        keys(key);
        EXPECT_EQ(errorp("Something failed.", 1), 0);
        EXPECT_EQ(output(), "\nSomething failed.\nPress any key.");
        EXPECT_FALSE(con->keys_left());
    }
}

TEST_F(Prompts, QuestionWaitsForYOrNAndKeepsTheCase)
{
    const std::pair<const char *, int> cases[] = {{"xY", 'Y'}, {"y", 'y'}, {"\r\x1b[BN", 'N'}, {"1n", 'n'}};
    for (const auto &[typed, answer] : cases) {
        con->clear_output();
        keys(typed);
        EXPECT_EQ(errorp("Go on (Y/N)?\n", 0), answer);
        // Ignored keys print nothing.
        EXPECT_EQ(output(), "\nGo on (Y/N)?\n");
    }
}

TEST_F(Prompts, PromptRemovesItsTwoLinesAndRestoresTheCursor)
{
    cputs("first\nsecond\nthird\nfourth");
    gotoxy(4, 2);
    keys(" ");
    errorp("Message", 1);
    EXPECT_EQ(wherex(), 4);
    EXPECT_EQ(wherey(), 2);
    // The lines that were below the prompt's two lines moved up by two.
    EXPECT_EQ(row(1), "first");
    EXPECT_EQ(row(2), "second");
    EXPECT_EQ(row(3), "");
    EXPECT_EQ(row(4), "");
    gotoxy(1, 1);
    cputs("\n\n\nab");
    keys("y");
    errorp("Question?\n", 0);
    EXPECT_EQ(wherex(), 3);
    EXPECT_EQ(wherey(), 4);
}

TEST_F(Prompts, InstringEditsTheLine)
{
    const std::pair<const char *, const char *> cases[] = {
        {"AB\b\r", "A"},          {"AB\bC\r", "AC"},     {"\r", ""},
        {"\b\bX\r", "X"},         {"a\x7f" "b\r", "b"},  {"C:\\*.TXT\r", "C:\\*.TXT"},
        {"ab\x1b[Dc\r", "abc"},   {"Ab c\r", "Ab c"},
    };
    for (const auto &[typed, text] : cases) {
        SCOPED_TRACE(typed);
        keys(typed);
        char line[20];
        instring(line, 19);
        EXPECT_STREQ(line, text);
    }
}

TEST_F(Prompts, InstringEchoesAndErasesOnTheScreen)
{
    keys("AB\b\b\bC\r");
    char line[5];
    instring(line, 4);
    // Backspace on an empty line prints nothing.
    EXPECT_EQ(output(), "AB\b \b\b \bC");
    EXPECT_EQ(row(1), "C");
}

TEST_F(Prompts, InstringStopsAtItsLength)
{
    keys("abcdefghijk\r");
    char line[11];
    instring(line, 10);
    EXPECT_STREQ(line, "abcdefghij");
    EXPECT_EQ(output(), "abcdefghij");
    keys("xy\r");
    char none[1];
    instring(none, 0);
    EXPECT_STREQ(none, "");
}

} // namespace
