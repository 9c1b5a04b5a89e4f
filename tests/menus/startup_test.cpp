// The real program started with good and bad command lines: its output,
// its exit status, and the files it leaves.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_menu.h"
#include "program_run.h"

namespace {

// The tests below compare whole outputs with this text, and the signal test uses its length to
// tell when the menu is fully out.
const std::string MENU = menu();

class Startup : public ProgramRun {};

// Each case gets an X key as well, so a start that was wrongly accepted shows up as a different
// status and a menu on the output instead of waiting for keys.
TEST_F(Startup, BadStartsGiveOneLineAndChangeNoFile)
{
    make("good.mgt", 819200);
    make("short.mgt", 4096, 'x');
    make("noise.dsk", 3000, 'n');
    mkdir((work + "/folder.mgt").c_str(), 0755);
    mkdir((work + "/pcdir").c_str(), 0755);
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // The expected texts are searched for as substrings, so some cases give only the beginning of
    // a message. good.txt is never made, yet the complaint must be about its kind, not about a
    // missing file. The last case spells one file two ways, so comparing the names as typed would
    // not catch it.
    const Case cases[] = {
        {{"short.mgt"}, "short.mgt: a raw disk image must be 819200, 409600 or 204800 bytes long, not 4096"},
        {{"folder.mgt"}, "folder.mgt: is a directory, not a disk image"},
        {{"-b", "missing.mgt", "good.mgt"}, "missing.mgt: No such file or directory"},
        {{"-b", "missing.mgt"}, "missing.mgt: No such file or directory"},
        {{"-b"}, "-b needs a value"},
        {{"missing.mgt"}, "missing.mgt: No such file or directory"},
        {{"noise.dsk"}, "noise.dsk: not a disk image that libdsk's edsk or dsk drivers can read"},
        {{"good.txt"}, "unknown kind of disk image"},
        {{"--pc", "D", "good.mgt"}, "--pc wants L=DIR, a drive letter C to Z and a directory, not 'D'"},
        {{"--pc", "D:pcdir", "good.mgt"}, "--pc wants L=DIR"},
        {{"--pc", "1=pcdir", "good.mgt"}, "--pc wants L=DIR"},
        {{"--pc", "A=pcdir", "good.mgt"}, "drive A: cannot be a PC drive (use C to Z)"},
        {{"--pc=D=nothere", "good.mgt"}, "'nothere' is not a directory"},
        {{"--pc"}, "--pc needs a value"},
        {{"--type", "nosuch", "good.mgt"}, "libdsk has no driver named 'nosuch'"},
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"good.mgt", "short.mgt"}, "only one image for drive A: may be given"},
        {{"-b", "good.mgt", "./good.mgt"}, "good.mgt: the same disk cannot be in drives A: and B:"},
    };
    // Taken after the setup and compared after every case. Directories count only as "<dir>".
    auto before = files();
    for (const auto &c : cases) {
        std::string line;
        for (const auto &a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        Outcome r = run(c.args, "X");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // rfind from position 0 can match only at the very start, which makes this a prefix test.
        ASSERT_TRUE(r.err.rfind("tarnwick: ", 0) == 0) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // The first newline is also the last character, so there is exactly one line. Empty text
        // would pass too, as npos equals size() - 1 for size 0; the prefix check above rules that
        // out.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(files(), before);
    }
}

TEST_F(Startup, LeavingWithXPrintsTheMenuExactlyAndGivesZero)
{
    make("d.mgt", 819200);
    Outcome r = run({"d.mgt"}, "X");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, MENU);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(file(work + "/d.mgt"), std::string(819200, '\0'));
}

TEST_F(Startup, EndOfInputGivesThree)
{
    make("d.mgt", 819200);
    Outcome r = run({"d.mgt"}, "");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, MENU);
    EXPECT_EQ(r.err, "tarnwick: keyboard input ended\n");
    // Here the input ends after one key has been taken, not at the first read.
    r = run({"d.mgt"}, "9");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "tarnwick: keyboard input ended\n");
}

TEST_F(Startup, DefaultImageIsMadeBlankWhenMissingAndTheUserTold)
{
    Outcome r = run({}, "x");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, MENU);
    EXPECT_NE(r.err.find("tarnwick: made tarnwick.mgt, a blank 800K disk"), std::string::npos);
    EXPECT_EQ(file(work + "/tarnwick.mgt"), std::string(819200, '\0'));
    // The second run finds the image the first one left in the work directory, so there is nothing
    // to tell.
    r = run({}, "x");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

TEST_F(Startup, MsdosDiskStopsTheDiskCommands)
{
    make("pc.img", 819200);
    {
        // Opening for both reading and writing keeps the 819200 bytes; a plain ofstream would cut
        // the file to the single byte put below.
        std::fstream f(work + "/pc.img", std::ios::in | std::ios::out | std::ios::binary);
        f.put(static_cast<char>(0xEB));
    }
    // 1 and 6 each bring the message and the space after each dismisses it, which gives three
    // menus with two messages between them.
    Outcome r = run({"pc.img"}, "1 6 X");
    const std::string msg = "\nThis is a MSDOS disk!\nPress any key to continue.";
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, MENU + msg + MENU + msg + MENU);
}

TEST_F(Startup, ReadOnlyImageReadsAndAsksOnAWriteUntilMadeWritable)
{
    make("ro.mgt", 819200);
    std::ofstream(work + "/prog.txt") << "10 PRINT \"HI\"\n";
    ASSERT_EQ(chmod((work + "/ro.mgt").c_str(), 0444), 0);
    int keys;
    // Without obeying_permissions, a test run as root could write to the 0444 file and the
    // question would never come.
    pid_t pid = start({"ro.mgt"}, keys, Launch().obeying_permissions());
    // List the directory (a read), then copy a text file onto the disk.
    const std::string typed = "1 3prog.txt\rPROG\r2X";
    // The pipe stays open after this, so the program waits at the question while the file's mode
    // is changed.
    ASSERT_EQ(write(keys, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    const std::string question = "\n\nDisk is write-protected. Try again (Y/N)?\n";
    // Up to 500 waits of 10 ms, about five seconds.
    for (int i = 0; i < 500 && file(scratch + "/out").find(question) == std::string::npos; ++i)
        usleep(10000);
    ASSERT_NE(file(scratch + "/out").find(question), std::string::npos) << file(scratch + "/out");
    EXPECT_NE(file(scratch + "/out").find("Press any key to continue."), std::string::npos);
    // Nothing may have reached the image while the question is still unanswered.
    EXPECT_EQ(file(work + "/ro.mgt"), std::string(819200, '\0'));
    // Made writable, Y writes.
    ASSERT_EQ(chmod((work + "/ro.mgt").c_str(), 0644), 0);
    ASSERT_EQ(write(keys, "Y", 1), 1);
    close(keys);
    Outcome r = finish(pid);
    // No X follows the Y, so the run ends with its input: 3, not 0.
    EXPECT_EQ(r.status, 3);
    std::string image = file(work + "/ro.mgt");
    // The name is padded with spaces to ten characters. The image was all zeros before, so the
    // text comes from the copy.
    EXPECT_NE(image.find("PROG      "), std::string::npos);
}

TEST_F(Startup, PcDrivesFromTheCommandLineAreOffered)
{
    make("d.mgt", 819200);
    mkdir((work + "/pcdir").c_str(), 0755);
    // 9 opens a further menu, 2 and f choose the drive there, and the two X leave first that menu
    // and then the program.
    Outcome r = run({"--pc", "F=pcdir", "d.mgt"}, "92fXX");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("2) Change MSDOS drive (currently F:)."), std::string::npos);
    EXPECT_NE(r.out.find("3) Copy file(s) from F: to +D/Disciple disc."), std::string::npos);
}

TEST_F(Startup, SignalEndsTheProgramWithItsImagesClosed)
{
    if (std::system("command -v dskform >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "dskform missing";
    ASSERT_EQ(std::system(("dskform -type edsk -format mgt800 '" + work + "/e.dsk' >/dev/null 2>&1").c_str()), 0);
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        int keys;
        pid_t pid = start({"e.dsk"}, keys);
        // Wait until the menu is out: the program then waits for a key.
        for (int i = 0; i < 500 && file(scratch + "/out").size() < MENU.size(); ++i)
            usleep(10000);
        ASSERT_EQ(file(scratch + "/out"), MENU);
        kill(pid, sig);
        Outcome r = finish(pid);
        // Closed only once the program has ended; closing earlier could end it through its input,
        // with status 3, instead of through the signal.
        close(keys);
        // For example 143 for SIGTERM (15) and 130 for SIGINT (2).
        EXPECT_EQ(r.status, 128 + sig);
        // The working copy of the image is gone.
        DIR *d = opendir((scratch + "/tmp").c_str());
        int entries = 0;
        while (readdir(d))
            ++entries;
        closedir(d);
        // readdir also returns "." and "..", so two entries mean an empty directory.
        EXPECT_EQ(entries, 2);
        auto left = files();
        EXPECT_EQ(left.size(), 1u);
        EXPECT_EQ(left.count("e.dsk"), 1u);
    }
}

} // namespace
