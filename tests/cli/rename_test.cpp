// tarnwick rename: only the name bytes of the one entry change; the
// refusals leave the image as it was.
#include <string>
#include <vector>

#include "cli_run.h"
#include "sample_disks.h"

namespace {

class Rename : public CliRun {
protected:
    void SetUp() override
    {
        CliRun::SetUp();
        if (!program.empty())
            write_image("a.mgt", *sample_disk());
    }
};

// Entry 2 ("game") lies in the second half of track 0, sector 1: the first
// sector of a raw image.
constexpr size_t GAME_NAME_AT = 256 + 1;

TEST_F(Rename, ChangesTheNameBytesAloneAndTakesACaseChange)
{
    const std::string before = read_file("a.mgt");
    Outcome r = tarnwick({"rename", "a.mgt", "GAME", "intro"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    std::string expected = before;
    expected.replace(GAME_NAME_AT, 10, "intro     ");
    EXPECT_EQ(difference(read_file("a.mgt"), expected), "");
    EXPECT_EQ(tarnwick({"ls", "a.mgt", "intro"}).out, "  2  intro       code           2  start 32768  length 1000\n" "776 free Kbytes\n");
    // A new name that is the old one in other letters.
    EXPECT_EQ(tarnwick({"rename", "a.mgt", "intro", "INTRO"}).status, 0);
    expected.replace(GAME_NAME_AT, 10, "INTRO     ");
    EXPECT_EQ(difference(read_file("a.mgt"), expected), "");
}

TEST_F(Rename, RefusalsLeaveTheImageAsItWas)
{
    const std::string before = read_file("a.mgt");
    const struct {
        std::vector<std::string> args;
        int status;
        const char *err;
    } cases[] = {
        {{"rename", "a.mgt", "game", "HELLO2"}, 1, "tarnwick: a.mgt: game: 'HELLO2' is the name of another file\n"},
        {{"rename", "a.mgt", "game", "g*"}, 2,
         "tarnwick: rename: a '*' or '?' in the +D name would stand for other names: 'g*' (tarnwick rename --help)\n"},
        {{"rename", "a.mgt", "game", "ten chars!x"}, 2,
         "tarnwick: rename: a +D name has 1 to 10 characters, not 'ten chars!x' (tarnwick rename --help)\n"},
        {{"rename", "a.mgt", "old", "new"}, 1, "tarnwick: a.mgt: old: no such file\n"}, // erased
        {{"rename", "a.mgt", "g?me", "new"}, 1, "tarnwick: a.mgt: g?me: no such file\n"}, // a name, not a pattern
        {{"rename", "a.mgt", "game"}, 2,
         "tarnwick: rename: an image, the old name and the new one (tarnwick rename --help)\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.back());
        Outcome r = tarnwick(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(difference(read_file("a.mgt"), before), "");
    }
}

} // namespace
