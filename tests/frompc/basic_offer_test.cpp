// Menu 3 offers a .bas (its extension in any case) as BASIC, which the
// type key still changes; a .bas beyond 65535 bytes and other texts are
// offered as before.
#include <gtest/gtest.h>

#include <string>

#include "import_support.h"

namespace {

using BasicOffer = Import;

TEST_F(BasicOffer, ABasIsOfferedAsBasic)
{
    const std::string basic_screen = "1) File is Basic .\n2) File is text.\nA) File is not auto-run.\n";
    const std::string text_screen = "1) File is Opentype.\n2) File is text.\n3) File is not Astrum file.\n";
    const std::string text = "10 CLS\n";
    const struct {
        const char *name;
        size_t length; // the file's, its first line then spaces
        const char *keys;
        const std::string &first;
        uint8_t type;
    } cases[] = {
        {"PROG.BAS", text.size(), "XN", basic_screen, KIND_BASIC},
        {"prog.bas", text.size(), "XN", basic_screen, KIND_BASIC},
        {"Prog.Bas", text.size(), "XN", basic_screen, KIND_BASIC},
        {"PROG.BAS", text.size(), "11X", basic_screen, KIND_OPENTYPE}, // round to opentype
        {"PROG.TXT", text.size(), "X", text_screen, KIND_OPENTYPE},
        {"BIG.BAS", 70000, "X", text_screen, KIND_OPENTYPE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.keys);
        new_disk();
        con->clear_output();
        write_pc_file(c.name, text + std::string(c.length - text.size(), ' '));
        EXPECT_EQ(run_import(c.name, std::string("P\r") + c.keys), 0);
        EXPECT_FALSE(con->keys_left());
        const std::string &out = output();
        const size_t screen = out.find("'.\n\n");
        ASSERT_NE(screen, std::string::npos) << out;
        EXPECT_EQ(out.substr(screen + 4, c.first.size()), c.first);
        EXPECT_EQ(entry_at(1)[entry::TYPE], c.type);
        if (c.type == KIND_BASIC) {
            EXPECT_EQ(program(1), hex("00 0A 02 00 FB 0D"));
        }
        ::unlink(pc_path(c.name).c_str());
    }
}

} // namespace
