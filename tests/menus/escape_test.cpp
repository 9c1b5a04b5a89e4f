// Escape goes back: a yes/no question is answered no, a details screen or
// a sub-menu leaves the command, the main menu stays.
#include <string>

#include "core/chain.h"
#include "menus/shell.h"
#include "support/scenario.h"
#include "expected_menu.h"

namespace {

class EscapeKey : public Scenario {
protected:
    // Runs the program with these keys, then X on the main menu; the
    // number of times the main menu was drawn.
    unsigned run(const std::string &k)
    {
        con->clear_output();
        keys(k + "X");
        EXPECT_EQ(tarnwick(session()), 0) << k;
        EXPECT_FALSE(con->keys_left()) << k;
        unsigned n = 0;
        for (size_t at = output().find(menu()); at != std::string::npos; at = output().find(menu(), at + 1))
            ++n;
        return n;
    }
};

TEST_F(EscapeKey, LeavesSubMenusAndDetailsScreensAndAnswersNo)
{
    write_pc_file("F.BIN", std::string("\x01\x02", 2));
    const struct {
        const char *what;
        std::string keys;
        unsigned menus;
    } cases[] = {
        {"main menu: nothing", "\x1b", 1},
        {"utilities menu", "8\x1b", 2},
        {"format question: no, back in the utilities menu", "81\x1bX", 2},
        {"drive settings", "9\x1b", 2},
        {"drive settings' PC drive letter", "92\x1b", 2},
        {"menu 3's details screen", "3F.BIN\r\r\x1b", 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(run(c.keys), c.menus) << c.what << "\n" << output();
    // Neither the format nor the copy was made.
    EXPECT_EQ(entry_at(1)[entry::TYPE], 0);
    EXPECT_EQ(disk->sector_data(0, 1)[0], 0);
}

TEST_F(EscapeKey, AnOverwriteQuestionIsAnsweredNo)
{
    write_pc_file("F.BIN", std::string("\x01\x02", 2));
    run("3F.BIN\r\rX ");
    write_pc_file("F.BIN", "new");
    // Menu 2: the file chosen, the PC name taken, code kept as code.
    const unsigned menus = run("2\rX\rX\x1b ");
    EXPECT_EQ(menus, 2u);
    EXPECT_NE(output().find("already exists. Overwrite (Y/N)?"), std::string::npos) << output();
    EXPECT_NE(output().find("0 files copied, 1 skipped, 0 failed."), std::string::npos) << output();
    EXPECT_EQ(read_pc_file("F.BIN"), std::vector<uint8_t>({'n', 'e', 'w'}));
}

} // namespace
