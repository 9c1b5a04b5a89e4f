// errorp and instring over the headless console, and Escape at each line
// prompt of the menus.
#include "console/console.h"
#include "menus/prompts.h"
#include "menus/shell.h"
#include "support/catalogue_entries.h"
#include "support/scenario.h"
#include "expected_menu.h"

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

TEST_F(Prompts, EscapeEndsTheLineAndTheCommand)
{
    keys("ab\x1b" "c");
    char line[20];
    EXPECT_THROW(instring(line, 19), CommandCancelled);
    // The key after Escape is left for whatever reads next.
    EXPECT_EQ(getch(), 'c');
}

// Escape at every line prompt of the menus ends that command: the main
// menu comes back at once and nothing was written to the disk or the PC.
TEST_F(Prompts, EscapeAtEachLinePromptOfTheMenusReturnsToTheMenu)
{
    const struct {
        const char *what, *keys, *prompt, *typed = "ab";
    } cases[] = {
        {"output name of a copy to the PC", "2\rx", "Enter output name for 'loader    ' : "},
        {"files to copy from the PC", "3", "Enter file(s) to be copied to +D/Disciple disk :"},
        {"+D name of a PC file", "3DATA.BIN\r", "Enter +D/Disciple name for 'C:\\\\DATA.BIN' : "},
        {"name of the archive to pack into", "5\rx", "Enter filename to pack +D/Disciple files into :"},
        {"archives to unpack", "6", "Enter file(s) to be unpacked :"},
        {"archives to view", "7", "Enter packed file(s) to be viewed :"},
        {"number of header tracks", "95", "Enter number of header tracks : "},
        {"start of a code file", "3DATA.BIN\r\r11X", "Enter start value for code : ", "12"},
        {"auto-run value", "3DATA.BIN\r\r11AX1\r", "Enter auto-run value : ", "12"},
    };
    write_pc_file("DATA.BIN", std::string("data"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        new_disk();
        make_code(entry_at(1), "loader", 1, 32768, 10);
        disk->writes = 0;
        con->clear_output();
        keys(std::string(c.keys) + c.typed + "\x1b" "X");
        EXPECT_EQ(tarnwick(session()), 0);
        EXPECT_FALSE(con->keys_left());
        // The prompt and the typed text, then the menu again.
        std::string typed_then_menu = std::string(c.prompt) + c.typed + menu();
        EXPECT_TRUE(output().ends_with(typed_then_menu)) << output();
        EXPECT_EQ(disk->writes, 0u);
        EXPECT_EQ(vol().geo.dir_size, 4);
    }
}

} // namespace
