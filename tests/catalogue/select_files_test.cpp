// The file selection screen: what each caller is offered, the records it
// gets, the window of 20 rows, the cursor rules and the order of choosing.
#include <cstdio>
#include <vector>

#include "menus/select_files.h"
#include "support/catalogue_entries.h"
#include "support/scenario.h"

namespace {

const char UP[] = "\x1b[A", DOWN[] = "\x1b[B", RIGHT[] = "\x1b[C", LEFT[] = "\x1b[D";
const char HOME[] = "\x1b[H", END[] = "\x1b[F", PAGE_UP[] = "\x1b[5~", PAGE_DOWN[] = "\x1b[6~", ESCAPE[] = "\x1b";

std::string times(int n, const char *key)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += key;
    return s;
}

class SelectFiles : public Scenario {
protected:
    // Entries 1..n: code files FILE01, FILE02, ...
    void numbered_files(int n)
    {
        for (int i = 1; i <= n; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "FILE%02d", i % 100);
            make_code(entry_at(static_cast<unsigned>(i)), name, 1, 32768, 100);
        }
    }
    // Runs the screen with these keys; the chosen records come back.
    std::vector<file_info> run(const std::string &k, uint8_t caller = SELECT_PACK)
    {
        keys(k);
        chosen.assign(static_cast<size_t>(vol().geo.dir_size) * 20, file_info{});
        result = select_files(vol(), chosen.data(), caller);
        EXPECT_FALSE(con->keys_left()) << "keys left over";
        return std::vector<file_info>(chosen.begin(), chosen.begin() + (result > 0 ? result : 0));
    }
    // The left and right list rows of screen row y (1-based).
    std::string left(int y) const { return (row(y) + std::string(80, ' ')).substr(0, 33); }
    std::string right(int y) const { return (row(y) + std::string(80, ' ')).substr(39, 33); }
    std::vector<std::string> names(const std::vector<file_info> &v) const
    {
        std::vector<std::string> out;
        for (const auto &f : v)
            out.emplace_back(f.filename);
        return out;
    }

    std::vector<file_info> chosen;
    int result = -1;
};

TEST_F(SelectFiles, ShowsTitlesAndRecordsInTheirColumns)
{
    make_basic(entry_at(1), "hello", 2, 600, 10);
    make_code(entry_at(4), "screen", 14, 16384, 6912);
    run("X");
    EXPECT_EQ(row(1), "Select files using cursor keys to move arrow, Enter to select/deselect and X to");
    EXPECT_EQ(row(2), "continue when you are done.");
    EXPECT_EQ(row(3), "Source files:                          Files to copy:");
    EXPECT_EQ(row(4), "> 1 hello      Basic Line 10");
    EXPECT_EQ(row(5), "  4 screen     Code 16384,6912");
    for (int y = 6; y <= 25; ++y)
        EXPECT_EQ(row(y), "") << y;
}

TEST_F(SelectFiles, RowsHaveTheTypeColumnsAndAreThirtyThreeWide)
{
    file_info list[7] = {};
    auto set = [](file_info &f, uint16_t n, uint8_t type, const char *name, uint16_t start, uint32_t len, uint16_t ar) {
        f.filenumber = n;
        f.filetype = type;
        std::snprintf(f.filename, sizeof f.filename, "%-10s", name);
        f.start = start;
        f.length = len;
        f.auto_run = ar;
    };
    set(list[0], 1, KIND_BASIC, "prog", 23755, 300, 9999);
    set(list[1], 2, 0x21, "noauto", 23755, 300, 10000);
    set(list[2], 3, KIND_CODE, "zero", 0, 500, 0);
    set(list[3], 4, KIND_CODE, "big", 25000, 0x19C40, 0); // only the low 16 bits show
    set(list[4], 15, KIND_OPENTYPE, "data", 0, 70000, 0);
    set(list[5], 16, KIND_SNAP48, "snap", 0, 0, 0);
    set(list[6], 80, 30, "odd", 0, 0, 0);
    con->clear_output();
    RowTexts rows;
    show_array(list, 2, 0, 7, rows);
    EXPECT_EQ(output(), "  1 prog       Basic Line 9999   \n"
                        "  2 noauto     Basic             \n"
                        "> 3 zero       Code              \n"
                        "  4 big        Code 25000,40000  \n"
                        " 15 data       Opentype 70000    \n"
                        " 16 snap       48K Snapshot      \n"
                        " 80 odd        What?             \n" +
                            times(13, (std::string(40, ' ') + "\n").c_str()));
}

TEST_F(SelectFiles, FillsRecordsFromTheEntries)
{
    // An opentype entry in the second half of a sector whose first entry
    // is a code file; a gap in the numbering; a type with high bits.
    make_code(entry_at(21), "code40000", 80, 30000, 40000);
    make_opentype(entry_at(22), "long", 138, 70000);
    make_basic(entry_at(25), "auto", 1, 100, 0xFFFF);
    entry_at(25)[entry::TYPE] = 0x41;
    auto got = run(std::string("\r\r\r") + "X");
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].filenumber, 21);
    EXPECT_EQ(got[0].filetype, KIND_CODE);
    EXPECT_STREQ(got[0].filename, "code40000 ");
    EXPECT_EQ(got[0].start, 30000);
    EXPECT_EQ(got[0].length, 40000u);
    EXPECT_EQ(got[1].filenumber, 22);
    EXPECT_EQ(got[1].length, 70000u);
    EXPECT_EQ(got[2].filenumber, 25);
    EXPECT_EQ(got[2].filetype, 0x41);
    EXPECT_EQ(got[2].auto_run, 0xFFFF);
    EXPECT_EQ(got[2].length, 100u);
}

TEST_F(SelectFiles, EachCallerIsOfferedItsEntriesUnderItsTitles)
{
    make_basic(entry_at(1), "basic", 1, 10, 0);
    make_entry(entry_at(2), KIND_NUMBER_ARRAY, "numbers");
    make_code(entry_at(3), "code", 1, 0, 0);
    make_entry(entry_at(4), KIND_SNAP48, "snap48", 97);
    make_entry(entry_at(5), KIND_SCREEN, "screen", 14);
    make_entry(entry_at(6), KIND_SNAP128, "snap128", 257);
    make_opentype(entry_at(7), "open", 1, 5);
    make_entry(entry_at(8), 0x20 | KIND_FREE, "hibits");   // in use, kind 0
    make_entry(entry_at(9), KIND_FREE, "erased");          // erased, has a name
    make_entry(entry_at(10), KIND_FREE, "");
    entry_at(10)[entry::NAME] = 0;                          // never used
    make_entry(entry_at(11), 14, "what");

    const struct {
        uint8_t caller;
        const char *titles;
        std::vector<int> numbers;
    } cases[] = {
        {SELECT_ERASE, "Files on disc:                         Files to delete:", {1, 2, 3, 4, 5, 6, 7, 8, 11}},
        {SELECT_TO_PC, "Source files:                          Files to copy:", {1, 3, 4, 6, 7}},
        {SELECT_PACK, "Source files:                          Files to copy:", {1, 2, 3, 4, 5, 6, 7, 8, 11}},
        {SELECT_DISK_COPY, "Source files:                          Files to copy:", {1, 2, 3, 4, 5, 6, 7, 8, 11}},
        {SELECT_UNDELETE, "Erased files:                          Files to undelete:", {9}},
    };
    for (const auto &c : cases) {
        // Choose everything: Enter on the first record until the list is empty.
        auto got = run(times(static_cast<int>(c.numbers.size()), "\r") + "X", c.caller);
        EXPECT_EQ(row(3), c.titles) << int(c.caller);
        std::vector<int> numbers;
        for (const auto &f : got)
            numbers.push_back(f.filenumber);
        EXPECT_EQ(numbers, c.numbers) << int(c.caller);
    }
}

TEST_F(SelectFiles, ShowsTheReadingProgress)
{
    make_code(entry_at(1), "one", 1, 1, 1);
    run("X", SELECT_ERASE);
    std::string expect = "\fReading disk information :   0% complete" + std::string(10, '\b');
    for (int t = 0; t < 4; ++t)
        for (int s = 1; s <= 10; ++s) {
            char fig[8];
            std::snprintf(fig, sizeof fig, "\b\b\b%3d", ((t * 10 + s - 1) * 10) / 4);
            expect += fig;
        }
    expect += "\b\b\b100\n\f";
    EXPECT_EQ(output().substr(0, expect.size()), expect);
    con->clear_output();
    run("X", SELECT_TO_PC);
    EXPECT_EQ(output().rfind("\fReading source disk information :   0% complete", 0), 0u);
}

TEST_F(SelectFiles, WindowOfTwentyRowsFollowsTheCursor)
{
    numbered_files(30);
    run("X");
    EXPECT_EQ(left(4), "> 1 FILE01     Code 32768,100    ");
    EXPECT_EQ(left(23), " 20 FILE20     Code 32768,100    ");

    const struct {
        int pos, first_shown, marker_row;
    } cases[] = {
        {5, 1, 9},    // records 0-19, the cursor on the sixth row
        {10, 1, 14},  // the window starts to move after the 11th row
        {15, 6, 14},  // the cursor stays on the 11th row
        {20, 11, 14}, // size - pos = 10: still pos - 10
        {21, 11, 15}, // near the end the window stops at records 10-29
        {25, 11, 19},
        {29, 11, 23},
    };
    for (const auto &c : cases) {
        run(times(c.pos, DOWN) + "X");
        auto start_of = [&](int number) {
            char text[32];
            std::snprintf(text, sizeof text, "%c%2d FILE", number == c.pos + 1 ? '>' : ' ', number);
            return std::string(text);
        };
        EXPECT_EQ(left(4).substr(0, 8), start_of(c.first_shown)) << c.pos;
        EXPECT_EQ(left(c.marker_row).substr(0, 8), start_of(c.pos + 1)) << c.pos;
        EXPECT_EQ(left(23).substr(0, 8), start_of(c.first_shown + 19)) << c.pos;
    }
}

TEST_F(SelectFiles, CursorStopsAtTheEndsAndEmptyListsCannotBeEntered)
{
    numbered_files(3);
    // Up on the first record, Down past the last, Right with nothing chosen.
    auto got = run(std::string(UP) + RIGHT + times(5, DOWN) + "\r" + "X");
    EXPECT_EQ(names(got), std::vector<std::string>{"FILE03    "});
    EXPECT_EQ(left(5), "> 2 FILE02     Code 32768,100    "); // the cursor moved up one
    // Left with an empty left list: all three chosen, the right list active.
    got = run(std::string("\r\r\r") + LEFT + DOWN + "\r" + "X");
    EXPECT_EQ(names(got), (std::vector<std::string>{"FILE01    ", "FILE03    "}));
    EXPECT_EQ(left(4), "  2 FILE02     Code 32768,100    ");
    EXPECT_EQ(right(5), "> 3 FILE03     Code 32768,100    "); // the right list stays active
}

TEST_F(SelectFiles, ChoosingTheLastLeftRecordActivatesTheRightList)
{
    numbered_files(1);
    auto got = run(std::string("\r") + "X");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(row(4), std::string(39, ' ') + "> 1 FILE01     Code 32768,100");
}

TEST_F(SelectFiles, TakingBackTheOnlyChoiceReturnsItToTheEndOfTheLeftList)
{
    numbered_files(3);
    // Choose FILE01, move to the right list, take it back.
    auto got = run(std::string("\r") + RIGHT + "\r" + "X");
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(left(4), "> 2 FILE02     Code 32768,100    ");
    EXPECT_EQ(left(5), "  3 FILE03     Code 32768,100    ");
    EXPECT_EQ(left(6), "  1 FILE01     Code 32768,100    ");
    EXPECT_EQ(right(4), std::string(33, ' '));
}

TEST_F(SelectFiles, XReturnsTheRecordsInTheOrderChosen)
{
    numbered_files(30);
    // Choose FILE25, FILE01, FILE30, FILE08; take FILE01 back; choose it again.
    std::string k = times(24, DOWN) + "\r" + times(24, UP) + "\r" + times(30, DOWN) + "\r" + times(20, UP) + "\r" +
                    RIGHT + DOWN + "\r" + LEFT + times(30, DOWN) + "\r" + "x";
    auto got = run(k);
    EXPECT_EQ(result, 4);
    EXPECT_EQ(names(got), (std::vector<std::string>{"FILE25    ", "FILE30    ", "FILE08    ", "FILE01    "}));
}

TEST_F(SelectFiles, HomeEndAndPagesMoveTheCursorWithinTheActiveList)
{
    numbered_files(45);
    const struct {
        std::string keys;
        const char *chosen;
    } cases[] = {
        {END, "FILE45    "},
        {std::string(END) + HOME, "FILE01    "},
        {PAGE_DOWN, "FILE21    "},
        {std::string(PAGE_DOWN) + PAGE_DOWN, "FILE41    "},
        {times(3, PAGE_DOWN), "FILE45    "},
        {std::string(END) + PAGE_UP, "FILE25    "},
        {std::string(DOWN) + PAGE_UP, "FILE01    "},
        {"\x1bOF", "FILE45    "},
        {std::string(END) + "\x1b[1~", "FILE01    "},
        {"\x1b[4~", "FILE45    "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(names(run(c.keys + "\rX")), std::vector<std::string>{c.chosen});
    }
    // In the right list they move among the chosen records.
    auto got = run(times(5, "\r") + RIGHT + END + "\r" + HOME + DOWN + "\r" + "X");
    EXPECT_EQ(names(got), (std::vector<std::string>{"FILE01    ", "FILE03    ", "FILE04    "}));
    // The window follows: End shows the last 20 records.
    run(std::string(END) + "X");
    EXPECT_EQ(left(4).substr(0, 10), " 26 FILE26");
    EXPECT_EQ(left(23).substr(0, 10), ">45 FILE45");
}

TEST_F(SelectFiles, EscapeLeavesWithNothingChosen)
{
    numbered_files(5);
    for (const std::string &k : {std::string(ESCAPE), "\r\r" + std::string(ESCAPE), "\r" + std::string(RIGHT) + ESCAPE}) {
        auto got = run(k);
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(got.empty());
    }
}

TEST_F(SelectFiles, StarChoosesEveryFileAfterThoseChosenAlready)
{
    numbered_files(30);
    // FILE05 first; * adds the others in their order and makes the right
    // list active, its cursor on the first record.
    auto got = run(times(4, DOWN) + "\r*X");
    ASSERT_EQ(got.size(), 30u);
    EXPECT_EQ(std::string(got[0].filename), "FILE05    ");
    EXPECT_EQ(std::string(got[1].filename), "FILE01    ");
    EXPECT_EQ(std::string(got[5].filename), "FILE06    ");
    EXPECT_EQ(std::string(got[29].filename), "FILE30    ");
    EXPECT_EQ(right(4), "> 5 FILE05     Code 32768,100    ");
    EXPECT_EQ(right(5), "  1 FILE01     Code 32768,100    ");
    EXPECT_EQ(left(4), std::string(33, ' '));
    // The cursor is in the right list: Down and Enter take FILE02 back.
    got = run(std::string("*") + DOWN + "\rX");
    ASSERT_EQ(got.size(), 29u);
    EXPECT_EQ(std::string(got[1].filename), "FILE03    ");
    // * with nothing left to choose does nothing.
    got = run("**X");
    EXPECT_EQ(got.size(), 30u);
}

TEST_F(SelectFiles, XAtOnceLeavesTheListUntouched)
{
    numbered_files(2);
    keys("\x1b[Dq X");
    file_info list[80];
    std::memset(list, 0xA5, sizeof list);
    EXPECT_EQ(select_files(vol(), list, SELECT_ERASE), 0);
    for (size_t i = 0; i < sizeof list; ++i)
        ASSERT_EQ(reinterpret_cast<uint8_t *>(list)[i], 0xA5);
}

TEST_F(SelectFiles, NoSuitableEntryIsReported)
{
    make_entry(entry_at(3), KIND_SCREEN, "pic", 14);
    keys(" ");
    file_info list[80];
    EXPECT_EQ(select_files(vol(), list, SELECT_TO_PC), 0);
    const std::string tail = "\b\b\b100\nNo files were found!\nPress any key.";
    ASSERT_GE(output().size(), tail.size());
    EXPECT_EQ(output().substr(output().size() - tail.size()), tail);
    EXPECT_FALSE(con->keys_left());
}

TEST_F(SelectFiles, FailingDirectoryReadEndsWithNothingChosen)
{
    numbered_files(5);
    disk->fail_sector(0, 2, 3, 10); // track 2, sector 3: a bad sector
    keys(" ");
    file_info list[80];
    EXPECT_EQ(select_files(vol(), list, SELECT_PACK), 0);
    EXPECT_NE(output().find("Track 2, sector 3 is corrupt."), std::string::npos);
    EXPECT_EQ(output().find("Select files"), std::string::npos);
    EXPECT_FALSE(con->keys_left());
}

TEST_F(SelectFiles, DamagedDirectoryIsOfferedWithoutHarm)
{
    // Random bytes in every directory sector: names with control bytes,
    // any types and lengths. Choose everything and hand it over.
    uint32_t seed = 777;
    for (int t = 0; t < 4; ++t)
        for (int s = 1; s <= 10; ++s) {
            uint8_t *p = disk->sector_data(t, s);
            for (int i = 0; i < 512; ++i) {
                seed = seed * 1103515245u + 12345u;
                p[i] = static_cast<uint8_t>(seed >> 16);
            }
        }
    int in_use = 0;
    for (unsigned n = 1; n <= 80; ++n)
        in_use += entry_at(n)[entry::TYPE] != 0;
    auto got = run(times(in_use, "\r") + times(3, DOWN) + times(3, UP) + "X", SELECT_ERASE);
    EXPECT_EQ(static_cast<int>(got.size()), in_use);
    for (size_t i = 1; i < got.size(); ++i)
        EXPECT_LT(got[i - 1].filenumber, got[i].filenumber);
}

} // namespace
