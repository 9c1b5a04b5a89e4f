// The directory listing: every kind of entry character for character, the
// pauses, the free space, damaged directories and a failing read.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "menus/cat_disk.h"
#include "support/catalogue_entries.h"
#include "support/real_program.h"
#include "support/scenario.h"

namespace {

// The text opens with a newline of its own, so a listing whose last line is already ended shows a
// blank line before the figure. It serves as a printf format, so a literal percent sign added here
// would have to be doubled.
const char FREE_LINE[] = "\n%u free Kbytes left.\nPress any key to continue.";

std::string free_line(unsigned k)
{
    // The fixed text and a ten-digit figure come to 57 bytes with the terminator, so 80 leaves
    // room. A longer message would be cut by snprintf and no longer match.
    char text[80];
    std::snprintf(text, sizeof text, FREE_LINE, k);
    return text;
}

// The search resumes one character after each hit, so overlapping occurrences would count
// separately. The strings looked for here cannot overlap themselves.
size_t count_of(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class CatDisk : public Scenario {
protected:
    // Lists the disk, answering every pause with a key.
    int list(int pauses = 0)
    {
        // One key more than the scroll pauses is queued, for the prompt under the free-space
        // figure. A pause that fails to come leaves a key behind, which the check below reports.
        keys(std::string(static_cast<size_t>(pauses) + 1, ' '));
        int result = cat_disk(vol());
        EXPECT_FALSE(con->keys_left()) << "fewer pauses than expected";
        return result;
    }
};

TEST_F(CatDisk, BlankDiskListsNothing)
{
    EXPECT_EQ(list(), 1);
    // 80 tracks on 2 sides with 10 sectors each make 1600 sectors. The 4 directory tracks take 40,
    // and the other 1560, at two to the kilobyte, give 780.
    EXPECT_EQ(output(), "\f" + free_line(780));
}

TEST_F(CatDisk, FortyTrackDiskHasLessRoom)
{
    new_disk(40, 2);
    // The volume's track count has to agree with the disk just made, as the free space depends on
    // it: 800 sectors less 40 for the directory leave 760, or 380K.
    vol().geo.tracks = 40;
    EXPECT_EQ(list(), 1);
    EXPECT_EQ(output(), "\f" + free_line(380));
}

TEST_F(CatDisk, ListsEveryKindOfEntryCharacterForCharacter)
{
    make_basic(entry_at(1), "hello", 2, 600, 10);
    make_basic(entry_at(2), "noauto", 1, 100, 0xFFFF);
    // With a length of 0 the listing leaves out both numbers, although a start address is given.
    make_code(entry_at(3), "zero", 1, 32768, 0);
    make_code(entry_at(4), "screen$", 14, 16384, 6912);
    make_opentype(entry_at(5), "bigdata", 138, 70000);
    make_entry(entry_at(6), KIND_SNAP48, "snap48", 97);
    // entry 7 never used: a gap in the numbering
    make_entry(entry_at(8), KIND_SNAP128, "snap128", 257);
    make_code(entry_at(9), "gone", 50, 30000, 25000);
    entry_at(9)[entry::TYPE] = 0; // erased: listed, its sectors free
    make_basic(entry_at(10), "hibasic", 3, 1000, 0);
    // The type byte 0x21 must still be listed as Basic; type 14 in the next entry gets What?
    // instead.
    entry_at(10)[entry::TYPE] = 0x21;
    make_entry(entry_at(11), 14, "odd");
    make_opentype(entry_at(12), "open", 1, 123456);
    make_entry(entry_at(13), KIND_NUMBER_ARRAY, "nums");
    make_entry(entry_at(14), KIND_STRING_ARRAY, "strs");
    make_entry(entry_at(15), KIND_MICRODRIVE, "mdriv");
    make_entry(entry_at(16), KIND_SCREEN, "screen");
    make_entry(entry_at(17), KIND_SPECIAL, "special");
    make_entry(entry_at(18), KIND_EXECUTE, "exec");
    make_entry(entry_at(19), KIND_SUBDIRECTORY, "subdir");
    make_entry(entry_at(20), KIND_CREATE, "create");
    make_code(entry_at(41), "CODEWITH10", 2, 65535, 65535);
    make_basic(entry_at(80), "last", 1, 10, 9999);

    const char *const shown[] = {
        " 1 hello         2 Basic Line 10     ", " 2 noauto        1 Basic             ",
        " 3 zero          1 Code              ", " 4 screen$      14 Code 16384,6912   ",
        " 5 bigdata     138 Opentype 70000    ", " 6 snap48       97 48K Snapshot      ",
        " 8 snap128     257 128K Snapshot     ", " 9 gone         50 Errased           ",
        "10 hibasic       3 Basic Line 0      ", "11 odd           1 What?             ",
        "12 open          1 Opentype 123456   ", "13 nums          1 Numeric Array     ",
        "14 strs          1 String Array      ", "15 mdriv         1 Microdrive        ",
        "16 screen        1 Screen Snapshot   ", "17 special       1 Special           ",
        "18 exec          1 Execute           ", "19 subdir        1 Subdirectory      ",
        "20 create        1 Create            ", "41 CODEWITH10    2 Code 65535,65535  ",
        "80 last          1 Basic Line 9999   ",
    };
    std::string expect = "\f";
    for (size_t i = 0; i < std::size(shown); ++i) {
        ASSERT_EQ(std::string(shown[i]).size(), 37u) << shown[i];
        expect += shown[i];
        // Two 37-character entries share a line, with a space between them. The pairing follows
        // the order of listing, not the entry number, so entry 8 stands beside entry 9 after the
        // gap at 7.
        expect += i % 2 ? "\n" : " ";
    }
    expect += "\n"; // 21 entries: the last line is ended after the loop
    // In use: 2+1+1+14+138+97+257+3+1+1+8+2+1 sectors; the erased 50 are free.
    expect += free_line((1560 - 526) / 2);
    EXPECT_EQ(list(), 1);
    EXPECT_EQ(output(), expect);
    EXPECT_EQ(row(1), " 1 hello         2 Basic Line 10       2 noauto        1 Basic");
    EXPECT_EQ(row(1 + 10), "80 last          1 Basic Line 9999");
}

TEST_F(CatDisk, OneFileAndOneErasedFile)
{
    make_code(entry_at(1), "kept", 100, 32768, 50000);
    make_code(entry_at(2), "erased", 50, 32768, 25000);
    entry_at(2)[entry::TYPE] = 0;
    EXPECT_EQ(list(), 1);
    EXPECT_NE(output().find("Errased"), std::string::npos);
    // Only the 100 sectors of the first file count: (1560 - 100) / 2 = 730. Counting the erased 50
    // as well would give 705.
    EXPECT_EQ(output().substr(output().size() - free_line(730).size()), free_line(730));
}

TEST_F(CatDisk, FreeSpaceIsTruncatedAndNeverWrapsBelowZero)
{
    const struct {
        unsigned first, second;
        unsigned free_k;
    } cases[] = {
        {1559, 0, 0},        // one free sector: half a kilobyte, truncated
        {1558, 0, 1},
        {1560, 0, 0},        // full
        {65535, 65535, 0},   // counts a damaged directory makes up
        {1000, 1000, 0},     // overlapping files claiming more than the disk
    };
    for (const auto &c : cases) {
        new_disk();
        con->clear_output();
        make_entry(entry_at(1), KIND_CODE, "a", c.first);
        // A second count of 0 means that entry 2 is left unused.
        if (c.second)
            make_entry(entry_at(2), KIND_CODE, "b", c.second);
        EXPECT_EQ(list(), 1);
        EXPECT_EQ(output().substr(output().size() - free_line(c.free_k).size()), free_line(c.free_k)) << c.first;
    }
}

TEST_F(CatDisk, PausesAfterEachFullScreenAndBeforeTheFreeLineWhenItIsNearlyFull)
{
    // A five-track directory (100 entries), files spread over all of it
    // with gaps: entries 2, 4, 6, ...
    vol().geo.dir_size = 5;
    const struct {
        int files;
        int pauses;
    } cases[] = {{43, 0}, {44, 1}, {45, 1}, {47, 1}, {48, 1}, {49, 1}, {50, 1}, {92, 2}, {96, 2}, {100, 2}};
    for (const auto &c : cases) {
        new_disk();
        // The checks below count over the whole output, so it must hold this listing alone.
        con->clear_output();
        for (int i = 0; i < c.files; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "f%d", i);
            // Up to 50 files fit on the even entries of the 100; more than that have to be packed
            // from entry 1 without gaps.
            unsigned n = c.files <= 50 ? 2u * static_cast<unsigned>(i) + 2 : static_cast<unsigned>(i) + 1;
            make_entry(entry_at(n), KIND_SNAP48, name, 1);
        }
        EXPECT_EQ(list(c.pauses), 1) << c.files;
        const std::string &out = output();
        EXPECT_EQ(count_of(out, "Press any key to scroll"), static_cast<size_t>(c.pauses)) << c.files;
        // The free line brings two newlines of its own. The rest are one per line of entries,
        // rounded up, and one per pause: 45 files give 23 + 1 = 24.
        EXPECT_EQ(count_of(out, "\n") - 2, static_cast<size_t>((c.files + 1) / 2 + c.pauses)) << c.files;
        // The fifth directory track takes 10 more sectors from the files, leaving 1550.
        std::string tail = free_line((1550 - c.files) / 2);
        if (c.files % 48 >= 44)
            tail = "Press any key to scroll\n" + tail;
        else if (c.files % 48 == 0)
            tail = "\nPress any key to scroll\n" + tail;
        EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << c.files;
    }
}

TEST_F(CatDisk, FortyEightEntriesPauseOnceAfterTheLast)
{
    vol().geo.dir_size = 5;
    for (unsigned n = 1; n <= 48; ++n)
        make_entry(entry_at(n * 2), KIND_CODE, "c", 1);
    // One key is for the scroll pause and one for the prompt after the free line.
    keys("  ");
    EXPECT_EQ(cat_disk(vol()), 1);
    // The pause follows the 24th line, the 48th entry being entry 96.
    size_t pause = output().find("Press any key to scroll");
    ASSERT_NE(pause, std::string::npos);
    ASSERT_GE(pause, 38u);
    // 38 characters are the 37 of the right-hand entry and the newline, so the line is complete
    // before the pause.
    EXPECT_EQ(output().substr(pause - 38, 38), "96 c             1 Code              \n");
    EXPECT_EQ(output().substr(pause), "Press any key to scroll\n" + free_line((1550 - 48) / 2));
}

TEST_F(CatDisk, FailingDirectoryReadEndsTheListing)
{
    make_entry(entry_at(1), KIND_CODE, "first", 1);
    make_entry(entry_at(21), KIND_CODE, "second", 1);
    // Two entries to a sector and ten sectors to a track put entries 1 to 20 on track 0, so the
    // first file is listed before the read fails.
    disk->fail_sector(0, 1, 1, 10); // track 1, sector 1: entries 21 and 22
    // This key answers the error report; no free line follows that would need another.
    keys(" ");
    EXPECT_EQ(cat_disk(vol()), -1);
    EXPECT_NE(output().find(" 1 first"), std::string::npos);
    EXPECT_NE(output().find("Track 1, sector 1 is corrupt."), std::string::npos);
    EXPECT_EQ(output().find("second"), std::string::npos);
    EXPECT_EQ(output().find("free Kbytes"), std::string::npos);
    EXPECT_FALSE(con->keys_left());
}

TEST_F(CatDisk, DamagedEntriesAreListedWithoutHarm)
{
    // Every byte of every directory sector random-ish: the listing still
    // walks each entry once and ends with a free-space line.
    uint32_t seed = 12345;
    for (unsigned t = 0; t < 4; ++t)
        for (unsigned s = 1; s <= 10; ++s) {
            uint8_t *p = disk->sector_data(static_cast<int>(t), static_cast<int>(s));
            for (int i = 0; i < 512; ++i) {
                // The fixed seed gives the same bytes on each run. The byte is taken from bit 16
                // up because the low bits of such a generator repeat after short periods.
                seed = seed * 1103515245u + 12345u;
                p[i] = static_cast<uint8_t>(seed >> 16);
            }
        }
    // 80 entries can cause one scroll pause at most, so five keys are more than enough, and the
    // rest may stay unread.
    keys(std::string(5, ' '));
    EXPECT_EQ(cat_disk(vol()), 1);
    EXPECT_NE(output().find("free Kbytes left.\nPress any key to continue."), std::string::npos);
}

TEST(CatDiskProgram, ListsABlankImageFromTheMenu)
{
    const std::string bin = program_under_test();
    ASSERT_PROGRAM_UNDER_TEST(bin);
    // mkdtemp writes the final name over the Xs, so this must be a writable array.
    char dir[] = "/tmp/tarnwick-cat-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string image = std::string(dir) + "/blank.mgt";
    {
        std::ofstream out(image, std::ios::binary);
        // Writing one byte at offset 819199 makes a file of 819200 bytes, 1600 sectors of 512, and
        // the skipped part reads as zeros. The enclosing braces close the stream, so the image is
        // complete before the program opens it.
        out.seekp(819199);
        out.put(0);
    }
    auto run = [&](const char *keys) {
        // The keys become a printf format inside single quotes, so a percent sign, backslash or
        // quote among them would not arrive as typed.
        std::string cmd = std::string("cd ") + dir + " && printf '" + keys + "' | '" + bin + "' blank.mgt 2>&1";
        FILE *p = popen(cmd.c_str(), "r");
        std::string out;
        char chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, p)) > 0)
            out.append(chunk, n);
        // The shell returns the status of the last command in the pipe, so this checks the
        // program's exit and not that of printf.
        EXPECT_EQ(pclose(p), 0);
        return out;
    };
    std::string out = run("1 X");
    EXPECT_NE(out.find("\f\n780 free Kbytes left.\nPress any key to continue.\f"), std::string::npos) << out;
    // The keys before the second 1 change the geometry in use: the same image now lists with the
    // 380K of a 40-track disk.
    out = run("93X1 X");
    EXPECT_NE(out.find("\f\n380 free Kbytes left.\nPress any key to continue.\f"), std::string::npos) << out;
    std::string cmd = std::string("rm -rf '") + dir + "'";
    (void)!std::system(cmd.c_str());
}

} // namespace
