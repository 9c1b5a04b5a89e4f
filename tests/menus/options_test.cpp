// The drive settings screen (main-menu item 9).
#include <sys/stat.h>

#include "core/chain.h"
#include "platform/pcdrive.h"
#include "menus/shell.h"
#include "support/scenario.h"

namespace {

class Options : public Scenario {
protected:
    // Runs the settings screen with these keys; it must return by itself.
    void run(const std::string &k)
    {
        keys(k);
        // Called directly, without the main menu, so no menu text is in the output and settings
        // carry over from one run to the next within a test.
        options(session());
        EXPECT_FALSE(con->keys_left());
    }
    static std::string screen_text(char d, char pc, int t, int s, int h)
    {
        // snprintf cuts the text at 399 characters, so a longer screen needs a larger array or the
        // comparisons will fail.
        char text[400];
        std::snprintf(text, sizeof text,
                      "\fSelect disk options:\n"
                      "1) Change M.G.T. DOSdrive (currently %c:).\n"
                      "2) Change MSDOS drive (currently %c:).\n"
                      "3) Change number of tracks per side (currently %i).\n"
                      "4) Change number of sides per disk (currently %i).\n"
                      "5) Change number of header tracks (currently %i).\n"
                      "X) Return to main menu.\n",
                      d, pc, t, s, h);
        return text;
    }
};

TEST_F(Options, ShowsTheSettingsAndLeavesOnX)
{
    run("zq\x1b[A" "x");
    EXPECT_EQ(output(), screen_text('A', 'C', 80, 2, 4));
    EXPECT_EQ(disk->accesses, 0u);
}

TEST_F(Options, DriveAlternatesBetweenAAndB)
{
    run("1X");
    EXPECT_EQ(vol().drive, 1);
    // This run starts from drive B, left by the first, so the same key has to lead back to A. The
    // output of both runs is kept, which is why the B screen can still be found.
    run("1X");
    EXPECT_EQ(vol().drive, 0);
    EXPECT_NE(output().find(screen_text('B', 'C', 80, 2, 4)), std::string::npos);
}

TEST_F(Options, GeometryChangesFollowTheCapacityRule)
{
    struct Case {
        const char *typed;
        int tracks, sides, dir;
    };
    // Keys 3 and 4 each switch between two values: "3434X" goes from 80x2 to 40x2, 40x1, 80x1 and
    // back to 80x2. The last case has no X because an accepted header number leaves the screen by
    // itself.
    const Case cases[] = {
        {"3X", 40, 2, 4},     {"34X", 40, 1, 4},   {"3434X", 80, 2, 4},
        {"4X", 80, 1, 4},     {"43X", 40, 1, 4},
        // 3 header tracks on 40x2: 80 tracks would give 157 data tracks.
        {"35" "3\r", 40, 2, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        vol().geo = Geometry{};
        run(c.typed);
        EXPECT_EQ(vol().geo.tracks, c.tracks);
        EXPECT_EQ(vol().geo.sides, c.sides);
        EXPECT_EQ(vol().geo.dir_size, c.dir);
    }
    // The same rule from the other side: 80 * 2 - 3 is 157 data tracks, so key 3 is refused and
    // the tracks stay at 40. The refusal waits for no key, as X follows directly.
    vol().geo = Geometry{};
    vol().geo.tracks = 40;
    vol().geo.dir_size = 3;
    run("3X");
    EXPECT_EQ(vol().geo.tracks, 40);
}

TEST_F(Options, HeaderTracksAreReadFromTypedLines)
{
    struct Case {
        uint8_t tracks, sides;
        const char *typed;
        int dir;
        // True when the number is refused; the settings screen then needs an X to end, so those
        // cases type one.
        bool back_to_settings;
    };
    // Lines that give no number, such as "a", an empty one or "-5", are passed over until one
    // does. Leading spaces are skipped, and what follows the digits is ignored, as in "  6x".
    const Case cases[] = {
        {80, 2, "5\r", 5, false},
        {80, 2, "3\rX", 4, true},     // 157 data tracks: refused
        {40, 1, "79\rX", 4, true},    // negative data area: refused
        {40, 1, "0\r", 0, false},
        {80, 2, "123\r", 12, false}, // two digits are taken
        {80, 2, "08\r", 8, false},
        {80, 2, "a\r\r  6x\r", 6, false},
        {80, 2, "-5\r7\r", 7, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        vol().geo = Geometry{};
        vol().geo.tracks = c.tracks;
        vol().geo.sides = c.sides;
        con->clear_output();
        keys("5");
        keys(c.typed);
        options(session());
        EXPECT_EQ(vol().geo.dir_size, c.dir);
        EXPECT_FALSE(con->keys_left());
        EXPECT_NE(output().find("\n\nEnter number of header tracks : "), std::string::npos);
        // A refused number shows the settings screen again.
        size_t screens = 0;
        for (size_t p = output().find("Select disk options:"); p != std::string::npos;
             p = output().find("Select disk options:", p + 1))
            ++screens;
        // An accepted number returns straight from options(), so just the screen drawn at the
        // start is counted.
        EXPECT_EQ(screens, c.back_to_settings ? 2u : 1u);
    }
}

TEST_F(Options, PcDriveMustBeAMappedHardDrive)
{
    std::string d_dir = pc_dir + "/d";
    ASSERT_EQ(mkdir(d_dir.c_str(), 0755), 0);
    std::string error;
    ASSERT_TRUE(pc_add_drive('D', d_dir, error)) << error;

    // The space after each letter answers "Press any key". A is refused as no hard drive, Q
    // because no folder is mapped to it.
    run("2a 2Q X");
    EXPECT_EQ(session().pc_drive, 2);
    EXPECT_EQ(pc_getdisk(), 2);
    EXPECT_NE(output().find("\nEnter drive letter:\nMust be a hard drive.\nPress any key.\n"), std::string::npos);
    EXPECT_NE(output().find("\nEnter drive letter:\nQ: is not a valid hard drive.\nPress any key.\n"),
              std::string::npos);

    con->clear_output();
    // A mapped drive is taken at once in either case, so X follows with no key to acknowledge.
    run("2dX");
    EXPECT_EQ(session().pc_drive, 3);
    EXPECT_EQ(pc_getdisk(), 3);
    EXPECT_NE(output().find("2) Change MSDOS drive (currently D:).\n"), std::string::npos);
    // A refused letter must leave the drive chosen before, D, and not fall back to C.
    run("2b X");
    EXPECT_EQ(session().pc_drive, 3);
    EXPECT_EQ(pc_getdisk(), 3);
}

// Data tracks are tracks * sides less the header tracks, and must lie from 0 to 156. So 80x2 with
// 4 gives 156 and passes, with 3 gives 157 and fails; 40x1 with 40 gives 0 and passes, with 41
// gives -1 and fails.
TEST(CapacityRule, DataAreaMustFitTheMap)
{
    EXPECT_TRUE(capacity_ok(80, 2, 4));
    EXPECT_TRUE(capacity_ok(80, 2, 5));
    EXPECT_FALSE(capacity_ok(80, 2, 3));
    EXPECT_TRUE(capacity_ok(40, 1, 40));
    EXPECT_FALSE(capacity_ok(40, 1, 41));
    EXPECT_TRUE(capacity_ok(80, 2, 79));
}

} // namespace
