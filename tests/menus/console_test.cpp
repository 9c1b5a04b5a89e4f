// The headless console: key conventions, the output stream, and the DOS
// screen rules of the memory screen.
#include <gtest/gtest.h>

#include <vector>

#include "console/console.h"
#include "console/headless_console.h"

namespace {

class Headless : public ::testing::Test {
protected:
    void use(const std::string &keys)
    {
        con = std::make_unique<HeadlessConsole>(keys);
        set_console(con.get());
    }
    void TearDown() override
    {
        set_f2_handler(nullptr);
        set_console(nullptr);
    }
    std::unique_ptr<HeadlessConsole> con;
};

TEST_F(Headless, KeysFollowTheByteConventions)
{
    use(std::string("a\r\n\x7f\b\x1b[A\x1b[B\x1b[D\x1b[C\x1b[Zq\x1b" "x\x1b") + "\xe9");
    const uint16_t expected[] = {'a', KEY_CODE_ENTER, KEY_CODE_ENTER, 0x0E08, 0x0E08, KEY_CODE_UP,
                                 KEY_CODE_DOWN, KEY_CODE_LEFT, KEY_CODE_RIGHT, 0, 'q', 0x011B,
                                 'x', 0x011B, 0xE9};
    for (uint16_t k : expected)
        EXPECT_EQ(get_key(), k);
    EXPECT_THROW(get_key(), KeyboardEnded);
}

TEST_F(Headless, EditingKeysHaveTheUsualSequencesAndALoneEscapeIsEscape)
{
    const struct {
        const char *bytes;
        std::vector<uint16_t> keys;
    } cases[] = {
        {"\x1b[H\x1b[F\x1bOH\x1bOF", {KEY_CODE_HOME, KEY_CODE_END, KEY_CODE_HOME, KEY_CODE_END}},
        {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {KEY_CODE_HOME, KEY_CODE_END, KEY_CODE_HOME, KEY_CODE_END}},
        {"\x1b[5~\x1b[6~", {KEY_CODE_PAGE_UP, KEY_CODE_PAGE_DOWN}},
        // A sequence no menu knows is one key, whatever its length; an
        // arrow with a modifier (Ctrl-Up) is the arrow.
        {"\x1b[2~a\x1b[15;2~b\x1b[1;5Ac", {0, 'a', 0, 'b', KEY_CODE_UP, 'c'}},
        // ESC followed by neither [ nor O, or by nothing, is the key itself.
        {"\x1b\x1b[A\x1b" "a\x1b\r\x1b", {KEY_CODE_ESCAPE, KEY_CODE_UP, KEY_CODE_ESCAPE, 'a', KEY_CODE_ESCAPE,
                                               KEY_CODE_ENTER, KEY_CODE_ESCAPE}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        use(c.bytes);
        for (uint16_t k : c.keys)
            EXPECT_EQ(get_key(), k);
        EXPECT_FALSE(con->keys_left());
    }
}

TEST_F(Headless, GetchGivesTheLowByte)
{
    use("\x1b[A\r\bz");
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch(), 13);
    EXPECT_EQ(getch(), 8);
    EXPECT_EQ(getch(), 'z');
}

TEST_F(Headless, F2RunsItsHandlerWithThePathAndNeverReachesTheCaller)
{
    use("\x1bOQ/some/image.mgt\nk\x1bOQ\nm");
    std::vector<std::string> asked;
    set_f2_handler([&] { asked.push_back(console().ask_bottom_line("Disk image: ")); });
    EXPECT_EQ(getch(), 'k');
    EXPECT_EQ(getch(), 'm');
    EXPECT_EQ(asked, (std::vector<std::string>{"/some/image.mgt", ""}));
    EXPECT_EQ(con->output(), "");
}

TEST_F(Headless, OutputIsMirroredWithAFormFeedForAClearedScreen)
{
    use("");
    cprintf("%d%%\r", 5);
    clrscr();
    cputs("a\bb\n");
    putch('c');
    gotoxy(10, 10);
    delline();
    EXPECT_EQ(con->output(), "5%\r\fa\bb\nc");
    EXPECT_EQ(screen_line(1), "b");
    EXPECT_EQ(screen_line(2), "c");
}

TEST_F(Headless, EveryByteTheScreenActsOnIsTakenWhereverItFallsInARun)
{
    // After runs of every length around the eight-byte steps the drawing
    // takes: the bytes the screen acts on, a zero byte (a blank), and other
    // bytes below 0x0E (drawn as they are).
    for (size_t k = 1; k <= 17; ++k) {
        const std::string a(k, 'a');
        // Three steps back, not past column 1, and a B drawn there.
        std::string b_drawn = a;
        b_drawn[k >= 3 ? k - 3 : 0] = 'B';
        // The mirror has the bytes as they came, but for the other
        // control bytes, which it shows as escapes.
        const struct {
            std::string bytes, line1, line2, mirrored;
        } cases[] = {
            {a + "\bB", a.substr(1) + "B", "", a + "\bB"},
            {a + "\b\b\bB", b_drawn, "", a + "\b\b\bB"},
            {a + "\rz", "z" + a.substr(1), "", a + "\rz"},
            {a + "\nz", a, "z", a + "\nz"},
            {a + "\az", a + "z", "", a + "\az"},
            {a + std::string(1, '\0') + "z", a + " z", "", a + std::string(1, '\0') + "z"},
            {a + "\t\x01\x0b\x0cz", a + "\t\x01\x0b\x0cz", "", a + "\t\\x01\\x0b\\x0cz"},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::PrintToString(c.bytes));
            use("");
            console().write(c.bytes.data(), c.bytes.size());
            EXPECT_EQ(screen_line(1), c.line1);
            EXPECT_EQ(screen_line(2), c.line2);
            EXPECT_EQ(con->output(), c.mirrored);
        }
    }
}

TEST_F(Headless, ScreenWrapsScrollsAndDeletesLinesLikeDos)
{
    use("");
    cputs(std::string(85, 'w').c_str());
    EXPECT_EQ(wherex(), 6);
    EXPECT_EQ(wherey(), 2);
    clrscr();
    for (int i = 1; i <= 26; ++i)
        cprintf("line %d\n", i);
    EXPECT_EQ(screen_line(1), "line 3");
    EXPECT_EQ(screen_line(24), "line 26");
    EXPECT_EQ(screen_line(25), "");
    EXPECT_EQ(wherey(), 25);
    gotoxy(3, 2);
    delline();
    EXPECT_EQ(screen_line(2), "line 5");
    EXPECT_EQ(screen_line(25), "");
    EXPECT_EQ(wherex(), 3);
    // Positions off the screen are not taken.
    gotoxy(81, 1);
    gotoxy(0, 0);
    EXPECT_EQ(wherex(), 3);
    EXPECT_EQ(wherey(), 2);
}

} // namespace
