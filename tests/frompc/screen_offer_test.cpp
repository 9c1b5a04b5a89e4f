// Menu 3 offers a .scr of a screen's length as a SCREEN$ (code at 16384),
// which the type key still changes; other files are offered as before.
#include <gtest/gtest.h>

#include <string>

#include "import_support.h"

namespace {

class ScreenOffer : public Import {
protected:
    uint16_t word_at(unsigned n, int offset) { return static_cast<uint16_t>(entry_at(n)[offset] | entry_at(n)[offset + 1] << 8); }
};

TEST_F(ScreenOffer, AScreensLengthNamedScrIsOfferedAsScreen)
{
    
    const struct {
        const char *name;
        size_t length;
        const char *keys;
        uint8_t type;
        bool offered;
    } cases[] = {
        {"PIC.scr", 6912, "X", KIND_CODE, true},
        {"PIC.SCR", 6912, "X", KIND_CODE, true},
        {"PIC.scr", 6912, "1X", KIND_OPENTYPE, true},         // changed: opentype
        {"PIC.scr", 6912, "111X" "100\r", KIND_CODE, true}, // round to code at 100
        {"PIC.scr", 6913, "X", KIND_OPENTYPE, false},
        {"PIC.BIN", 6912, "111X", KIND_OPENTYPE, false},     // no SCREEN$ in the round
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.keys);
        new_disk();
        con->clear_output();
        write_pc_file(c.name, std::string(c.length, '\x01'));
        EXPECT_EQ(run_import(c.name, std::string("P\r") + c.keys), 0);
        EXPECT_FALSE(con->keys_left());
        EXPECT_EQ(output().find("1) File is SCREEN$ (code at 16384).\nS) Skip this file.\nX) Continue.\n") !=
                      std::string::npos,
                  c.offered)
            << output();
        EXPECT_EQ(entry_at(1)[entry::TYPE], c.type);
        EXPECT_GE(file_data(1).size(), c.length);
        if (c.type == KIND_CODE) {
            EXPECT_EQ(word_at(1, entry::START), c.keys[0] == 'X' ? 16384 : 100);
            EXPECT_EQ(word_at(1, entry::LENGTH), 6912);
        }
        ::unlink(pc_path(c.name).c_str());
    }
}

} // namespace
