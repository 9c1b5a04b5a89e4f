// Viewing: the heading, the flag line and one line per record in the
// listing's columns, paging with a line counter shared between archives,
// and archives that cannot be read, are refused or end early.
#include <sys/stat.h>

#include "archive_fixture.h"
#include "platform/pcdrive.h"

namespace {

// Builds archives byte by byte, puts them on the emulated C: drive and checks what view_file
// prints, returns and leaves in the caller's line counter. Records come from the fixture's
// builders, and most tests pass them through view(), which writes the file before opening it. The
// counter belongs to the caller and carries on from one archive to the next, so a test sets it to
// zero where a fresh page starts. Key presses must be queued before a call that pauses, and
// keys_left() then shows whether they were used up.
class View : public ArchiveTest {
protected:
    int view(const Bytes &archive, int16_t &lines, const std::string &name = "A.PAK")
    {
        write_pc_file(name, archive);
        return view_file(session(), name.c_str(), &lines);
    }
    // A data area with the fields that the listing shows.
    static Bytes area_with(unsigned length, unsigned start, unsigned auto_run, unsigned high = 0)
    {
        // The length is split over two words: offset 2 holds the low 16 bits and offset 0 the part
        // above them. With high 1 and length 0x1170 the listing shows 65536 + 4464 = 70000.
        Bytes a(46);
        put16(&a[0], high);
        put16(&a[2], length);
        put16(&a[4], start);
        put16(&a[8], auto_run);
        return a;
    }
    static Bytes empty_record(uint8_t type, const std::string &name, unsigned count, const Bytes &area)
    {
        // The record has a header but no blocks, so the sector count in the listing has to come
        // from the header alone.
        return record_of(record_header(type, name, count, area), {});
    }
};

TEST_F(View, ListsEachRecordInTheListingColumns)
{
    // The records cover the cases where a column changes: auto-run 0xFFFF drops "Line", a zero
    // code length drops both numbers, type 0x44 still reads as Code, and 26 has no name of its
    // own.
    Bytes arch = archive_of(
        {record_of(record_header(KIND_BASIC, "run", 12, area_with(5000, 23755, 10)), {stored_block(images(12, 1))}),
         empty_record(KIND_BASIC, "noauto", 1, area_with(100, 23755, 0xFFFF)),
         empty_record(0x44, "code", 3, area_with(1200, 32768, 0)),
         empty_record(KIND_CODE, "nolength", 1, area_with(0, 32768, 0)),
         empty_record(KIND_OPENTYPE, "open", 138, area_with(0x1170, 0, 0, 0x0001)),
         empty_record(KIND_SNAP48, "snap", 97, Bytes(46)), empty_record(26, "odd", 1, Bytes(46))});
    int16_t lines = 0;
    EXPECT_EQ(view(arch, lines), 0);
    // In the root the current directory already ends in a backslash, so joining the file name
    // gives two; in a subdirectory there is one.
    EXPECT_EQ(output(), "Viewing contents of 'C:\\\\A.PAK'.........\n"
                        "No compression.\n"
                        "run          12 Basic Line 10   \n"
                        "noauto        1 Basic           \n"
                        "code          3 Code 32768,1200 \n"
                        "nolength      1 Code            \n"
                        "open        138 Opentype 70000  \n"
                        "snap         97 48K Snapshot    \n"
                        "odd           1 What?           \n"
                        "\n");
    EXPECT_EQ(std::string("run          12 Basic Line 10   ").size(), 32u);
    // Heading, flag line and seven records make 9; the closing blank line is not counted.
    EXPECT_EQ(lines, 9);
}

TEST_F(View, CompressedBlocksAreSkippedUnreadAndAnySeparatorCounts)
{
    Bytes bad_trailer = block_header(20, 1, 1);
    // The block announces 20 bytes and carries filler, so the next record is found only if blocks
    // are stepped over by their length.
    bad_trailer.insert(bad_trailer.end(), 20, 0xFF);
    Bytes arch = archive_of({record_of(record_header(KIND_CODE, "packed", 2, area_with(900, 30000, 0)),
                                       {compressed_block(images(2, 1), {0x00}), bad_trailer}),
                             empty_record(KIND_CODE, "next", 1, area_with(9, 40000, 0))},
                            COMPRESSED, 0x01);
    int16_t lines = 0;
    EXPECT_EQ(view(arch, lines), 0);
    EXPECT_NE(output().find("Compression used.\npacked        2 Code 30000,900  \nnext          1 Code 40000,9    \n\n"),
              std::string::npos);
}

TEST_F(View, HeadingNamesTheCurrentDirectory)
{
    ASSERT_EQ(::mkdir(pc_path("ARC").c_str(), 0755), 0);
    ASSERT_EQ(pc_chdir("C:\\ARC"), 0);
    int16_t lines = 0;
    // The file is written by its path from the drive's root but viewed by its bare name, which
    // must resolve through the directory set above.
    write_pc_file("ARC/SET2.PAK", archive_of({empty_record(KIND_CODE, "x", 0, Bytes(46))}));
    EXPECT_EQ(view_file(session(), "SET2.PAK", &lines), 0);
    EXPECT_EQ(output().rfind("Viewing contents of 'C:\\ARC\\SET2.PAK'.........\n", 0), 0u);
}

TEST_F(View, ThirtyFilesPauseAfterTheTwentyThirdLine)
{
    std::vector<Bytes> records;
    for (int i = 1; i <= 30; ++i)
        records.push_back(empty_record(KIND_SNAP48, "file" + std::to_string(i), 1, Bytes(46)));
    int16_t lines = 0;
    keys(" ");
    EXPECT_EQ(view(archive_of(records), lines), 0);
    EXPECT_FALSE(con->keys_left());
    // Heading, flag line and 21 files, then the pause.
    const std::string &out = output();
    size_t pause = out.find("Press any key to scroll.\r");
    ASSERT_NE(pause, std::string::npos);
    EXPECT_EQ(out.substr(pause - 33, 33), "file21        1 48K Snapshot    \n");
    // The prompt is 24 characters and a carriage return, so offset 25 is where the next record
    // starts, printed over the prompt.
    EXPECT_EQ(out.substr(pause + 25, 6), "file22");
    EXPECT_EQ(count_of("Press any key to scroll."), 1u);
    // The pause sets the counter back to zero, leaving files 22 to 30.
    EXPECT_EQ(lines, 9);
}

TEST_F(View, SharedCounterPagesAcrossArchives)
{
    std::vector<Bytes> first, second;
    for (int i = 1; i <= 15; ++i) {
        first.push_back(empty_record(KIND_SNAP48, "a" + std::to_string(i), 1, Bytes(46)));
        second.push_back(empty_record(KIND_SNAP48, "b" + std::to_string(i), 1, Bytes(46)));
    }
    int16_t lines = 0;
    EXPECT_EQ(view(archive_of(first), lines, "ONE.PAK"), 0);
    EXPECT_EQ(lines, 17);
    EXPECT_EQ(output().find("Press any key"), std::string::npos);
    keys(" ");
    EXPECT_EQ(view(archive_of(second), lines, "TWO.PAK"), 0);
    // 17 + heading + flag line + 4 files make the page.
    size_t pause = output().find("Press any key to scroll.\r");
    ASSERT_NE(pause, std::string::npos);
    EXPECT_EQ(output().substr(pause - 33, 3), "b4 ");
    // Files b5 to b15 follow the pause.
    EXPECT_EQ(lines, 11);
    EXPECT_FALSE(con->keys_left());
}

TEST_F(View, ArchiveThatCannotBeReadIsReported)
{
    ASSERT_EQ(::mkdir(pc_path("SUB.PAK").c_str(), 0755), 0);
    const struct {
        const char *name, *shown;
    } cases[] = {
        {"NONE.PAK", "Can't read 'C:\\\\NONE.PAK': No such file or directory.\nPress any key."},
        {"SUB.PAK", "Can't read 'C:\\\\SUB.PAK': Is a directory.\nPress any key."},
    };
    for (const auto &c : cases) {
        con->clear_output();
        int16_t lines = 0;
        keys(" ");
        EXPECT_EQ(view_file(session(), c.name, &lines), 1);
        EXPECT_EQ(output(), c.shown);
        // A file that can't be read prints no heading, and neither the report nor its prompt
        // touches the counter.
        EXPECT_EQ(lines, 0);
    }
}

TEST_F(View, FlagOtherThanZeroOrOneOrAnEmptyFileIsRefusedAndTheNextArchiveFollows)
{
    // Braces make these lists of byte values: Bytes{2} is one byte holding 2, not two zero bytes.
    for (const Bytes &arch : {Bytes{}, Bytes{2}, Bytes{0xFF, 0}}) {
        con->clear_output();
        int16_t lines = 0;
        keys(" ");
        // Unlike an unreadable file, a refused one returns 0, which lets a caller go on to the
        // next archive. Its three lines do count towards the page.
        EXPECT_EQ(view(arch, lines), 0);
        EXPECT_EQ(output(), "Viewing contents of 'C:\\\\A.PAK'.........\n"
                            "This file cannont be handled by this program.\nPress any key.\n");
        EXPECT_EQ(lines, 3);
    }
}

struct CutCase {
    const char *what;
    size_t keep; // bytes of the archive kept
    size_t lines_shown; // file lines shown before the report
};
class ViewCut : public View, public ::testing::WithParamInterface<CutCase> {};

TEST_P(ViewCut, GivesTheEndOfFileReport)
{
    Bytes arch = archive_of({record_of(record_header(KIND_CODE, "one", 2), {stored_block(images(2, 1))}),
                             record_of(record_header(KIND_CODE, "two", 1), {stored_block(images(1, 1))})});
    // Offsets start at 0 with the flag byte, so keeping 60 bytes leaves 0 to 59: the whole first
    // header and no block. The record's line is printed as soon as the header is complete, hence
    // one line there and none at 40. Keeping 1669 drops only the end byte, and that still counts
    // as a failure after both lines.
    arch.resize(GetParam().keep);
    int16_t lines = 0;
    keys(" ");
    EXPECT_EQ(view(arch, lines), 1) << GetParam().what;
    EXPECT_NE(output().find("\nEnd of file.\nPress any key."), std::string::npos);
    EXPECT_EQ(count_of(" Code "), GetParam().lines_shown);
    // The 2 stands for heading and flag line; the end-of-file report adds nothing.
    EXPECT_EQ(lines, static_cast<int16_t>(2 + GetParam().lines_shown));
    EXPECT_FALSE(con->keys_left());
}
// The first record takes 1-1091 (blocks from 60), its separator 1092, the
// second 1093-1668, the end byte 1669.
INSTANTIATE_TEST_SUITE_P(Places, ViewCut,
                         ::testing::Values(CutCase{"no record", 1, 0}, CutCase{"inside the name", 5, 0},
                                           CutCase{"inside the area", 40, 0}, CutCase{"before the blocks", 60, 1},
                                           CutCase{"inside a block length", 61, 1},
                                           CutCase{"inside a block", 500, 1}, CutCase{"inside the end mark", 1091, 1},
                                           CutCase{"after the separator", 1093, 1},
                                           CutCase{"without the end byte", 1669, 2}));

} // namespace
