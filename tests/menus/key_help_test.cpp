// F1 at a key wait: the keys of that wait over the screen, until a key
// that does nothing else; the screen as it was afterwards.
#include <string>

#include "menus/shell.h"
#include "support/scenario.h"
#include "expected_menu.h"

namespace {

const char F1[] = "\x1bOP";

class KeyHelpScreen : public Scenario {};

TEST_F(KeyHelpScreen, ShowsTheKeysOfEachWaitAndPutsTheScreenBack)
{
    write_pc_file("F.BIN", std::string("\x01\x02", 2));
    const struct {
        const char *what;
        std::string before, told;
    } cases[] = {
        {"main menu", "", "1 2 3 4 5 6 7 8 9 0 X  choose the line of that key (X leaves the program)"},
        {"sub-menu", "8", "1 2 3 4 X  choose the line of that key"},
        {"yes/no question", "81", "N       no (Escape too)"},
        {"line prompt", "3", "Escape  leaves the command"},
        {"selection screen", "3F.BIN\r\rX 2", "*       chooses every file"},
        {"any key", "1", "Any key goes on."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The screen of the wait without the help, then with it shown and
        // closed by X, which does nothing else (at the main menu it would
        // leave): the keys run out at the same wait, on the same screen.
        new_disk();
        keys(c.before);
        EXPECT_THROW(tarnwick(session()), KeyboardEnded);
        const std::string without = screen();
        new_disk();
        con->clear_output();
        keys(c.before + F1 + "X");
        EXPECT_THROW(tarnwick(session()), KeyboardEnded);
        EXPECT_NE(output().find(c.told), std::string::npos) << output();
        EXPECT_NE(output().find("F2      puts another disk image into the drive"), std::string::npos);
        EXPECT_EQ(screen(), without);
    }
}

} // namespace
