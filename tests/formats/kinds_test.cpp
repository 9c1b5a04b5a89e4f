// The kinds table: what a PC file is taken for by its name and length, and the forms of each type.
#include <gtest/gtest.h>

#include "formats/kinds.h"
#include "formats/sna.h"

namespace {

TEST(Identify, TellsAPcFileByItsExtensionAndASnapshotByItsLength)
{
    const struct {
        const char *name;
        uint64_t length;
        PcKind identified; // identify
        PcKind as_snapshot; // snapshot_kind, for --as snapshot
    } cases[] = {
        {"game.z80", 1000, PcKind::Z80, PcKind::Z80},
        {"GAME.Z80", sna::FILE_LEN, PcKind::Z80, PcKind::Z80}, // the name decides over the length
        {"game.SNA", 5, PcKind::Sna, PcKind::Sna},
        {"game.bin", sna::FILE_LEN, PcKind::Data, PcKind::Sna},
        {"game", sna::FILE_LEN_128, PcKind::Data, PcKind::Sna},
        {"game", sna::FILE_LEN_128_LONG, PcKind::Data, PcKind::Sna},
        {"game", sna::FILE_LEN + 1, PcKind::Data, PcKind::Z80},
        {"tape.Tap", 0, PcKind::Tap, PcKind::Z80},
        {"tape.tzx", 0, PcKind::Tzx, PcKind::Z80},
        {"prog.bas", 0, PcKind::BasicText, PcKind::Z80},
        {"dir.tap/prog", 0, PcKind::Data, PcKind::Z80}, // a directory's extension is not the file's
        {".z80", 0, PcKind::Z80, PcKind::Z80},
        {"game.z80.txt", 0, PcKind::Data, PcKind::Z80},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(identify(c.name, c.length), c.identified) << c.name;
        EXPECT_EQ(snapshot_kind(c.name, c.length), c.as_snapshot) << c.name;
    }
}

TEST(KindRow, PcFormsOfEachKind)
{
    // The kinds a copy to the PC offers, and the forms a picture adds.
    for (unsigned kind = 0; kind < 32; ++kind) {
        const bool offered = kind == KIND_BASIC || kind == KIND_CODE || kind == KIND_SNAP48 ||
                             kind == KIND_SNAP128 || kind == KIND_OPENTYPE;
        EXPECT_EQ(has_pc_form(static_cast<uint8_t>(kind | 0x20)), offered) << kind;
        const bool png = kind == KIND_CODE || kind == KIND_SCREEN || kind == KIND_SNAP48 || kind == KIND_SNAP128;
        EXPECT_EQ((kind_row(static_cast<uint8_t>(kind)).forms & form_bit(PcForm::Png)) != 0, png) << kind;
    }
    EXPECT_FALSE(kind_row(KIND_SNAP128).forms & form_bit(PcForm::Sna));
    EXPECT_EQ(kind_row(KIND_BASIC).usual_form, PcForm::Basic);
    PcForm f;
    ASSERT_TRUE(form_of_word("sna", f));
    EXPECT_EQ(f, PcForm::Sna);
    EXPECT_STREQ(form_extension(f), ".SNA");
    EXPECT_FALSE(form_of_word("SNA", f));
}

} // namespace
