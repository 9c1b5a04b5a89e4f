// tarnwick dump and show: a file's bytes as hexdump -C lays them out from
// its own address, a screen drawn in half blocks at a width, and what each
// refuses.
#include <cstdlib>
#include <string>
#include <vector>

#include "cli_run.h"
#include "sample_disks.h"

namespace {

// A screen of noise whose attributes are all different from their neighbours.
Bytes noise_screen()
{
    Bytes s(6912);
    uint32_t seed = 7;
    for (auto &b : s) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return s;
}

class DumpShow : public CliRun {
protected:
    void SetUp() override
    {
        CliRun::SetUp();
        if (program.empty())
            return;
        auto disk = sample_disk();
        DiskBuilder b{*disk};
        b.next_bit = 20;
        b.add_code(8, "pic", noise_screen(), 16384);
        // A 48K snapshot whose memory image opens with the same screen.
        Bytes memory(49152, 0);
        const Bytes s = noise_screen();
        std::copy(s.begin(), s.end(), memory.begin());
        b.add_file(9, KIND_SNAP48, "snap", memory);
        write_image("a.mgt", *disk);
    }
    static size_t count(const std::string &text, const std::string &what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
            ++n;
        return n;
    }
};

// Code from its start address, BASIC and opentype from 0, the header of
// the BASIC program left out; an opentype file's dump is hexdump -C's.
TEST_F(DumpShow, DumpAddressesCodeFromItsStart)
{
    Outcome r = tarnwick({"dump", "a.mgt", "game"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, 79), "00008000  c9 c9 c9 c9 c9 c9 c9 c9  c9 c9 c9 c9 c9 c9 c9 c9  |................|\n");
    EXPECT_EQ(count(r.out, "\n"), 64u);
    EXPECT_EQ(r.out.substr(r.out.size() - 9), "000083e8\n");

    r = tarnwick({"dump", "a.mgt", "HELLO"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "00000000  00 0a 06 00 f5 22 68 69  22 0d                    |.....\"hi\".|\n0000000a\n");

    r = tarnwick({"dump", "a.mgt", "notes"});
    EXPECT_EQ(r.status, 0) << r.err;
    if (!have("hexdump"))
        GTEST_SKIP() << "no hexdump to compare with";
    write_file("notes", std::string(700, 'n'));
    ASSERT_TRUE(shell("(hexdump -C -v notes > notes.hex)"));
    EXPECT_EQ(r.out, read_file("notes.hex"));
}

// --width 64 of a 256x192 screen: 24 rows of 64 cells; a snapshot's
// screen is drawn as the same screen saved as code; without --width the
// picture is as wide as $COLUMNS when the output is no terminal.
TEST_F(DumpShow, ShowDrawsAScreenAtTheWidthAsked)
{
    Outcome r = tarnwick({"show", "a.mgt", "pic", "--width", "64"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count(r.out, "\x1B[0m\n"), 24u);
    EXPECT_EQ(count(r.out, "\xE2\x96\x80"), 24u * 64u);
    EXPECT_EQ(r.out.substr(r.out.size() - 5), "\x1B[0m\n");
    EXPECT_NE(r.out.find("\x1B[38;2;"), std::string::npos);

    EXPECT_EQ(tarnwick({"show", "a.mgt", "snap", "--width=64"}).out, r.out);

    setenv("COLUMNS", "40", 1);
    r = tarnwick({"show", "a.mgt", "pic"});
    unsetenv("COLUMNS");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count(r.out, "\x1B[0m\n"), 15u);
    EXPECT_EQ(count(r.out, "\xE2\x96\x80"), 15u * 40u);
}

TEST_F(DumpShow, RefusalsSayWhy)
{
    const struct {
        std::vector<std::string> args;
        int status;
        const char *err;
    } cases[] = {
        {{"dump", "a.mgt", "nope"}, 1, "tarnwick: a.mgt: nope: no such file\n"},
        {{"show", "a.mgt", "nope"}, 1, "tarnwick: a.mgt: nope: no such file\n"},
        {{"dump", "a.mgt", "h*"}, 1, "tarnwick: a.mgt: h*: names 2 files, not one\n"},
        {{"show", "a.mgt", "notes"}, 1,
         "tarnwick: a.mgt: notes: no screen to show (a code file of 6912 bytes, a screen file or a 48K or 128K "
         "snapshot has one)\n"},
        {{"show", "a.mgt", "game"}, 1,
         "tarnwick: a.mgt: game: no screen to show (a code file of 6912 bytes, a screen file or a 48K or 128K "
         "snapshot has one)\n"},
        {{"show", "a.mgt", "pic", "--width", "0"}, 2,
         "tarnwick: show: --width wants a number of columns from 1 to 1024, not '0' (tarnwick show --help)\n"},
        {{"show", "a.mgt", "pic", "--width", "1025"}, 2,
         "tarnwick: show: --width wants a number of columns from 1 to 1024, not '1025' (tarnwick show --help)\n"},
        {{"show", "a.mgt", "pic", "--width", "wide"}, 2,
         "tarnwick: show: --width wants a number of columns from 1 to 1024, not 'wide' (tarnwick show --help)\n"},
        {{"dump", "a.mgt"}, 2, "tarnwick: dump: which file? (tarnwick dump --help)\n"},
        {{"show"}, 2, "tarnwick: show: which image? (tarnwick show --help)\n"},
        {{"dump", "a.mgt", "game", "notes"}, 2, "tarnwick: dump: one file only (tarnwick dump --help)\n"},
    };
    for (const auto &c : cases) {
        Outcome r = tarnwick(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args.back();
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    Outcome r = tarnwick({"dump", "missing.mgt", "game"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("missing.mgt"), std::string::npos) << r.err;
}

} // namespace
