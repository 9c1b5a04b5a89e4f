// One file's copy to the PC: overwriting, damaged chains, failed writes, names.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/pcdrive.h"
#include "topc_fixture.h"

namespace {

// Checks what surrounds the conversion of a single file: the questions asked before it, the choice
// of output name, and what happens to the PC file when reading or writing fails. Each test lays a
// file on the disk, queues the answers in the order the prompts will come, runs copy() and
// compares the return value, console text and PC file. Declining to overwrite, or a kind with no
// PC form, returns 0 and lets the command go on; a failure returns -1. A read error in a code file
// keeps the part already written, while a write error deletes the file.
class CopyFrame : public TopcTest {};

// The period of 253 does not divide the 510 data bytes of a sector, so neighbouring sectors differ
// and a skipped or repeated one would show.
Bytes pattern(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(i % 253);
    return b;
}

TEST_F(CopyFrame, ExistingFileKeptOnNo)
{
    files->add_code(1, "CODE", pattern(100));
    write_pc_file("OUT.BIN", std::string("old contents"));
    // X leaves the details menu of a code file, and n then answers the overwrite question.
    keys("Xn");
    EXPECT_EQ(copy(1, "OUT.BIN"), 0);
    EXPECT_EQ(pc_text("OUT.BIN"), "old contents");
    EXPECT_NE(output().find("\n'C:\\\\OUT.BIN' already exists. Overwrite (Y/N)?\n"), std::string::npos);
    EXPECT_EQ(output().find("Copying"), std::string::npos);
}

TEST_F(CopyFrame, ExistingFileOverwrittenFromTheStartOnYes)
{
    files->add_code(1, "CODE", pattern(10));
    write_pc_file("OUT.BIN", pattern(5000));
    keys("XY");
    EXPECT_EQ(copy(1, "OUT.BIN"), 0);
    // pattern(10) is also the start of pattern(5000), so it is the length that proves the old
    // contents were cut off.
    EXPECT_EQ(read_pc_file("OUT.BIN"), pattern(10));
}

TEST_F(CopyFrame, MessagesNameTheCurrentDirectory)
{
    ASSERT_EQ(::mkdir(pc_path("GAMES").c_str(), 0755), 0);
    ASSERT_EQ(pc_chdir("C:\\GAMES"), 0);
    files->add_basic(1, "PROG", basic_line(10, {0xFE, 0x0D}));
    EXPECT_EQ(copy(1, "P.TXT"), 0);
    EXPECT_EQ(pc_text("GAMES/P.TXT"), "10 RETURN \n");
    // Below the root a single backslash precedes the file name, while messages for the root
    // directory show two.
    EXPECT_NE(output().find("Copying 'PROG      ' to 'C:\\GAMES\\P.TXT' :"), std::string::npos);
}

TEST_F(CopyFrame, OutputThatCannotBeOpenedStopsTheCommand)
{
    // A directory under the output name counts as an existing file, so y is needed first. Opening
    // it for writing then fails whatever rights the user has, root included.
    ASSERT_EQ(::mkdir(pc_path("OUT.BIN").c_str(), 0755), 0);
    files->add_code(1, "CODE", pattern(10));
    keys("Xy ");
    EXPECT_EQ(copy(1, "OUT.BIN"), -1);
    EXPECT_NE(output().find("Cannot open output to 'C:\\\\OUT.BIN': Is a directory!\nPress any key."),
              std::string::npos);
    EXPECT_FALSE(con->keys_left());
}

// Damaged files: the stream's message, the command stops, and the part
// written so far stays (the copy is not reported as complete).
TEST_F(CopyFrame, DamagedChains)
{
    struct {
        const char *what;
        void (*damage)(MemoryDiskette &, uint8_t *entry);
        const char *message;
        size_t kept;
    } cases[] = {
        {"the chain ends early",
         [](MemoryDiskette &d, uint8_t *e) {
             // With its 9-byte header the file takes 1509 bytes, three sectors from track 4,
             // sector 1. Ending the chain after the first leaves 510 - 9 = 501 bytes of code, the
             // `kept` size of the cases that fail at the second sector.
             uint8_t *first = d.sector_data(e[entry::FIRST_TRACK], e[entry::FIRST_SECTOR]);
             first[LINK_TRACK] = first[LINK_SECTOR] = 0;
         },
         "\nEnd of File error!\nPress any key.", 501},
        {"a sector outside the file's map",
         [](MemoryDiskette &, uint8_t *e) { e[entry::MAP] &= static_cast<uint8_t>(~0x02); },
         "\nFile FAT is corrupt.\nPress any key.", 501},
        {"a link to an impossible address",
         [](MemoryDiskette &d, uint8_t *e) {
             // On this disk the track bytes run from 0 to 79 and from 128 to 207, so 250 names no
             // track.
             d.sector_data(e[entry::FIRST_TRACK], e[entry::FIRST_SECTOR])[LINK_TRACK] = 250;
         },
         "\nFile FAT is corrupt.\nPress any key.", 501},
        {"an unreadable second sector",
         [](MemoryDiskette &d, uint8_t *) { d.fail_sector(0, 4, 2, 10); },
         "\nTrack 4, sector 2 is corrupt.\nPress any key.", 501},
        {"an unreadable first sector",
         [](MemoryDiskette &d, uint8_t *) { d.fail_sector(0, 4, 1, 10); },
         "\nTrack 4, sector 1 is corrupt.\nPress any key.", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        new_disk();
        // The builder holds a reference to its disk and cannot be pointed at a new one, so it is
        // made again. This also restarts its sector count, which puts the file back at track 4,
        // sector 1, where the damage is aimed.
        files = std::make_unique<DiskBuilder>(DiskBuilder{*disk});
        uint8_t *e = files->add_code(1, "CODE", pattern(1500));
        c.damage(*disk, e);
        keys("X ");
        // Without this a message from an earlier case could satisfy the search below.
        con->clear_output();
        EXPECT_EQ(copy(1, "C.BIN"), -1);
        EXPECT_NE(output().find(c.message), std::string::npos) << output();
        EXPECT_EQ(output().find("\b\b\b100"), std::string::npos);
        EXPECT_TRUE(pc_file_exists("C.BIN"));
        EXPECT_EQ(read_pc_file("C.BIN").size(), c.kept);
        EXPECT_FALSE(con->keys_left());
        std::remove(pc_path("C.BIN").c_str());
    }
}

// A PC file that cannot be written (here: the disk is full) is deleted
// and the command stops, whether the failure shows while writing or only
// when the last bytes go out.
TEST_F(CopyFrame, FailedWriteDeletesThePcFileAndStops)
{
    // On Linux, opening /dev/full works but writing to it fails with "No space left on device".
    // Systems without it skip the test.
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    struct {
        const char *what;
        size_t size;
        bool basic;
        bool snapshot = false;
    } cases[] = {
        {"a short code file", 100, false},
        {"a long code file", 40000, false},
        {"a long BASIC listing", 0, true},
        {"a 48K snapshot as .SNA", 49152, false, true},
    };
    unsigned n = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.snapshot) {
            uint8_t *e = files->add_file(n, KIND_SNAP48, "SNAP", pattern(c.size));
            put16(e + 240, 0x8000); // the saved SP, with its six stack bytes in the image
            // 2 chooses .SNA, y accepts overwriting and the space answers the error prompt. A
            // BASIC file has no menu and needs just the last two; a code file needs X first.
            keys("2y ");
        } else if (c.basic) {
            Bytes program;
            for (unsigned line = 1; program.size() < 20000; ++line) {
                Bytes l = basic_line(line, {0xE4, std::string(60, 'z').c_str(), 0x0D});
                program.insert(program.end(), l.begin(), l.end());
            }
            files->add_basic(n, "PROG", program);
            keys("y ");
        } else {
            files->add_code(n, "CODE", pattern(c.size));
            keys("Xy ");
        }
        // A snapshot gets the extension of its format in place of the typed .BIN, so the link must
        // be made under that name.
        const char *pc_name = c.snapshot ? "FULL.SNA" : "FULL.BIN";
        // The link makes the output name exist already, which is why each case answers y, and
        // sends the writes to the full device.
        ASSERT_EQ(::symlink("/dev/full", pc_path(pc_name).c_str()), 0);
        con->clear_output();
        EXPECT_EQ(copy(n, "FULL.BIN"), -1);
        EXPECT_NE(output().find(std::string("\nCannot write to 'C:\\\\") + pc_name + "': No space left on device.\n"
                                "The incomplete file has been deleted.\nPress any key."),
                  std::string::npos)
            << output();
        EXPECT_EQ(output().find("\b\b\b100"), std::string::npos);
        struct stat st;
        // lstat looks at the link itself, so a failure shows that the name is gone. The next case
        // needs that too, since symlink fails on an existing name.
        EXPECT_NE(::lstat(pc_path(pc_name).c_str(), &st), 0);
        EXPECT_FALSE(con->keys_left());
        ++n;
    }
}

// The snapshot steps: the form question, the output name rule. The export
// itself fails here at once (its first sector cannot be read), so the PC
// file it was given is deleted again and the command stops.
TEST_F(CopyFrame, SnapshotQuestionAndOutputName)
{
    // An extension other than the chosen format's is replaced, and the name is cut at its first
    // dot: A.B.C becomes A.Z80. The 7 in "71" is no valid choice and is passed over. The 128K
    // cases queue no choice, as no question is asked.
    struct {
        const char *what;
        uint8_t type;
        const char *typed;
        const char *keys;
        const char *named;
        const char *question;
    } cases[] = {
        {"48K to .Z80", KIND_SNAP48, "GAME.BIN", "71", "GAME.Z80", "Convert 'SNAP      ' to :\n1) .Z80 file.\n2) .SNA file.\n"},
        {"48K to .SNA", KIND_SNAP48, "GAME", "2", "GAME.SNA", "Convert 'SNAP      ' to :\n1) .Z80 file.\n2) .SNA file.\n"},
        {"a typed .Z80 stays", KIND_SNAP48, "X.Z80", "1", "X.Z80", "1) .Z80 file."},
        {"128K is always .Z80", KIND_SNAP128, "BIG.SNA", "", "BIG.Z80", "Converting 'SNAP      ' to .Z80 file.\n\n"},
        {"a second dot is cut", KIND_SNAP128, "A.B.C", "", "A.Z80", "Converting"},
    };
    unsigned n = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t *e = files->add_file(n, c.type, "SNAP", pattern(49152));
        // Track 250 does not exist, so reading fails at once and the contents of the image never
        // matter.
        e[entry::FIRST_TRACK] = 250;
        keys(std::string(c.keys) + " ");
        con->clear_output();
        EXPECT_EQ(copy(n, c.typed), -1);
        // The name copy() settled on is left in `outfile`, extension included.
        EXPECT_STREQ(outfile, c.named);
        EXPECT_NE(output().find(c.question), std::string::npos);
        EXPECT_NE(output().find(std::string("Copying 'SNAP      ' to 'C:\\\\") + c.named + "' :"), std::string::npos);
        EXPECT_FALSE(pc_file_exists(c.named));
        ++n;
    }
}

TEST_F(CopyFrame, KindsWithoutPcFormAreLeftAlone)
{
    // No keys are queued, as an array is passed over without a menu or prompt.
    files->add_with_header(1, KIND_NUMBER_ARRAY, "ARRAY", pattern(20), 0, 0, 0);
    EXPECT_EQ(copy(1, "A.BIN"), 0);
    EXPECT_FALSE(pc_file_exists("A.BIN"));
    EXPECT_EQ(output().find("Copying"), std::string::npos);
}

} // namespace
