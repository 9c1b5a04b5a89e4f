// Menu item 2 as the user runs it: choosing, naming and copying every file.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/pcdrive.h"
#include "topc_fixture.h"

namespace {

// Runs the whole copy command against a disk built in memory. A test adds entries through `files`,
// queues the key presses in order, calls spec_to_pc once, and then looks at the screen output and
// the PC files. The keys must be queued before the call: Enter for each entry to choose, x to
// leave the selection, then the answers to the questions and a space for each "Press any key."
// Where keys_left() is checked, a prompt that failed to appear shows up as an unused key.
class SpecToPc : public TopcTest {
protected:
    // The result has no drive and no leading backslash: "WORK" for C:\WORK and an empty string for
    // the root.
    std::string current_dir() const
    {
        char dir[MAXDIR];
        pc_getcurdir(0, dir);
        return dir;
    }
};

Bytes program_of(unsigned first_line, unsigned lines)
{
    Bytes program;
    for (unsigned n = 0; n < lines; ++n) {
        Bytes l = basic_line(first_line + n, {0xF5, "\"line\"", 0x0D});
        program.insert(program.end(), l.begin(), l.end());
    }
    return program;
}
std::string listing_of(unsigned first_line, unsigned lines)
{
    std::string s;
    for (unsigned n = 0; n < lines; ++n)
        s += std::to_string(first_line + n) + " PRINT \"line\"\n";
    return s;
}

TEST_F(SpecToPc, NothingChosenAsksNothing)
{
    files->add_basic(1, "PROG", program_of(10, 2));
    keys("x");
    spec_to_pc(session());
    EXPECT_EQ(output().find("Enter output name"), std::string::npos);
    EXPECT_FALSE(con->keys_left());
}

TEST_F(SpecToPc, OnlyCopyableKindsAreOffered)
{
    files->add_with_header(1, KIND_NUMBER_ARRAY, "ARRAY", Bytes(20), 0, 0, 0);
    files->add_file(2, KIND_SCREEN, "SCREEN", Bytes(6912));
    keys(" ");
    spec_to_pc(session());
    EXPECT_NE(output().find("No files were found!\nPress any key."), std::string::npos);
    EXPECT_FALSE(con->keys_left());
}

TEST_F(SpecToPc, EmptyAnswerGivesTheDefaultName)
{
    // A lower-case name with its own extension shows both rules for the default: it is put in
    // upper case, and .BAS is kept. The question pads the entry name to ten characters, hence the
    // blank after the nine of hello.bas.
    files->add_basic(1, "hello.bas", program_of(10, 3));
    keys("\rx\r" " ");
    spec_to_pc(session());
    EXPECT_NE(output().find("Enter output name for 'hello.bas ' : HELLO.BAS\n"), std::string::npos);
    EXPECT_EQ(pc_text("HELLO.BAS"), listing_of(10, 3));
}

TEST_F(SpecToPc, TypedDirectoryIsUsedForThatFileAndLeftAgain)
{
    ASSERT_EQ(::mkdir(pc_path("GAMES").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(pc_path("WORK").c_str(), 0755), 0);
    // Starting in WORK and not in the root lets the last check tell a real return from a mere
    // reset to the root.
    ASSERT_EQ(pc_chdir("C:\\WORK"), 0);
    files->add_basic(1, "ONE", program_of(10, 1));
    files->add_basic(2, "TWO", program_of(20, 1));
    keys("\r\rx\\GAMES\\X.TXT\rA:Y.TXT\r" " ");
    spec_to_pc(session());
    EXPECT_EQ(pc_text("GAMES/X.TXT"), listing_of(10, 1));
    EXPECT_NE(output().find("to 'C:\\GAMES\\X.TXT'"), std::string::npos);
    // The drive of a typed name has no effect.
    EXPECT_EQ(pc_text("WORK/Y.TXT"), listing_of(20, 1));
    EXPECT_EQ(current_dir(), "WORK");
}

TEST_F(SpecToPc, DirectoryIsLeftAgainWhenTheCopyStops)
{
    ASSERT_EQ(::mkdir(pc_path("GAMES").c_str(), 0755), 0);
    // 10000 is one above the highest line number allowed, so this file's copy fails after its name
    // has been accepted.
    files->add_basic(1, "BAD", basic_line(10000, {0xFE, 0x0D}));
    files->add_basic(2, "GOOD", program_of(10, 1));
    keys("\r\rxGAMES/B.TXT\r " " ");
    spec_to_pc(session());
    EXPECT_NE(output().find("Line numbers cannot exceed 9999."), std::string::npos);
    EXPECT_EQ(current_dir(), "");
    // The command stopped: the second file is not asked for.
    EXPECT_EQ(output().find("'GOOD      '"), std::string::npos);
    EXPECT_FALSE(con->keys_left());
}

TEST_F(SpecToPc, MissingDirectoryIsToldAndNothingIsWritten)
{
    files->add_basic(1, "ONE", program_of(10, 1));
    files->add_basic(2, "TWO", program_of(20, 1));
    keys("\r\rx\\NOWHERE\\X.TXT\r" " " " ");
    spec_to_pc(session());
    // The totals count just the file that failed. TWO was chosen as well, but the command ends
    // before reaching it, so it is neither skipped nor failed.
    EXPECT_NE(output().find("Cannot open output to 'C:\\NOWHERE\\X.TXT': No such file or directory!\nPress any key."
                            "\n0 files copied, 0 skipped, 1 failed.\nPress any key."),
              std::string::npos)
        << output();
    // The file must not land in the current directory instead.
    EXPECT_FALSE(pc_file_exists("X.TXT"));
    EXPECT_FALSE(pc_file_exists("NOWHERE"));
    EXPECT_EQ(current_dir(), "");
    EXPECT_FALSE(con->keys_left());
}

TEST_F(SpecToPc, AFileThatAppearsDuringTheCopyIsNotReplacedUnasked)
{
    // Another program makes the name while the file's data are read: no
    // one was asked about replacing it, so it stays.
    files->add_code(1, "NEW", Bytes(2000, 7));
    // The directory takes up the cylinders below 4, so the hook waits until file data are being
    // read, after the name has been settled. The existence check makes it write the file once.
    disk->on_read = [this](int, int cylinder, int) {
        if (cylinder >= 4 && !pc_file_exists("NEW"))
            write_pc_file("NEW", std::string("theirs"));
    };
    keys("\rx\rX" " " " ");
    spec_to_pc(session());
    EXPECT_NE(output().find("\nCannot write to 'C:\\\\NEW': File exists.\nThe incomplete file has been deleted."),
              std::string::npos)
        << output();
    EXPECT_EQ(pc_text("NEW"), "theirs");
    EXPECT_FALSE(con->keys_left());
}

TEST_F(SpecToPc, LongNamePartsAreCut)
{
    files->add_basic(1, "ONE", program_of(10, 1));
    // Twelve letters are cut to eight and the four of the extension to three, without a further
    // question.
    keys("\rxVERYLONGNAME.TEXT\r" " ");
    spec_to_pc(session());
    EXPECT_EQ(pc_text("VERYLONG.TEX"), listing_of(10, 1));
}

TEST_F(SpecToPc, WildcardInTheThirdOfFiveNamesStopsThere)
{
    for (unsigned n = 1; n <= 5; ++n)
        files->add_basic(n, ("P" + std::to_string(n)).c_str(), program_of(n * 10, 1));
    keys("\r\r\r\r\rxA.TXT\rB.TXT\rC?.TXT\r " " ");
    spec_to_pc(session());
    EXPECT_EQ(pc_text("A.TXT"), listing_of(10, 1));
    EXPECT_EQ(pc_text("B.TXT"), listing_of(20, 1));
    EXPECT_NE(output().find("\nFilename cannot contain '?' or '*'.\nPress any key."
                            "\n2 files copied, 0 skipped, 1 failed.\nPress any key."),
              std::string::npos);
    // The blanks up to ten characters matter: with another width this search would find nothing
    // even if P4 had been asked for.
    EXPECT_EQ(output().find("'P4        '"), std::string::npos);
    EXPECT_FALSE(con->keys_left());
}

TEST_F(SpecToPc, UnreadableDirectorySectorEndsTheCommand)
{
    files->add_basic(1, "ONE", program_of(10, 1));
    // The selection screen reads the 40 directory sectors; the next access
    // is the command's own read of entry 1's sector.
    disk->fail_at(41, 10);
    keys("\rx " " ");
    spec_to_pc(session());
    EXPECT_NE(output().find("Track 0, sector 1 is corrupt."), std::string::npos);
    // The sector is read before the name is asked for, so the failure comes first, yet the file
    // still counts as failed.
    EXPECT_EQ(output().find("Enter output name"), std::string::npos);
    EXPECT_NE(output().find("\n0 files copied, 0 skipped, 1 failed.\nPress any key."), std::string::npos);
    EXPECT_FALSE(con->keys_left());
}

// A disk full of files: BASIC, code and opentype in both halves of the
// directory sectors, on both sides; every one lands on the PC as it should.
TEST_F(SpecToPc, EveryFileOfAFullDiskIsCopied)
{
    std::string k;
    std::vector<std::pair<std::string, Bytes>> expected;
    for (unsigned n = 1; n <= 80; ++n) {
        std::string name = "F" + std::to_string(n);
        // Spreads the lengths between 1 and 27000 bytes: entry 1 gets 7920, entry 4 gets 31676 %
        // 27000 + 1 = 4677. BASIC entries leave these data unused.
        Bytes data(static_cast<size_t>(n * 7919 % 27000 + 1));
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(i * n + 1);
        switch (n % 3) {
        case 0:
            files->add_basic(n, name.c_str(), program_of(n, n % 40 + 1), 7);
            expected.emplace_back(name + ".TXT", Bytes());
            {
                std::string l = listing_of(n, n % 40 + 1);
                expected.back().second.assign(l.begin(), l.end());
            }
            break;
        case 1:
            files->add_code(n, name.c_str(), data);
            expected.emplace_back(name + ".BIN", data);
            break;
        default:
            files->add_opentype(n, name.c_str(), data);
            expected.emplace_back(name + ".DAT", data);
            break;
        }
    }
    ASSERT_LT(files->next_bit, 1560);
    ASSERT_GT(files->next_bit, 1400); // nearly full, the last files on side 1
    k = std::string(80, '\r') + "x";
    // Names are typed in entry order, so `expected` must be filled in that order too. Code and
    // opentype files take one more key after the name, BASIC files do not.
    for (unsigned n = 1; n <= 80; ++n)
        k += expected[n - 1].first + "\r" + (n % 3 == 0 ? "" : "X");
    keys(k + " ");
    spec_to_pc(session());
    EXPECT_FALSE(con->keys_left());
    EXPECT_NE(output().find("\n80 files copied, 0 skipped, 0 failed.\nPress any key."), std::string::npos);
    for (const auto &[name, bytes] : expected) {
        // Names the file in a failure message, which would otherwise not tell which of the 80
        // differs.
        SCOPED_TRACE(name);
        EXPECT_EQ(read_pc_file(name), bytes);
    }
}

} // namespace
