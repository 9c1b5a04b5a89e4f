// The commands' command lines: help, version, and every kind of bad start,
// each refused with one line on standard error, status 2 and no file changed.
#include <string>
#include <vector>

#include "cli_run.h"
#include "sample_disks.h"

namespace {

// Starts the real program with help, version and faulty command lines and checks the exit status,
// both output streams and the files left behind. The fixture adds nothing to CliRun; its own name
// only groups the tests. The refusals sit in one table that runs over a single set of prepared
// files, so those files must stay as they are from one row to the next. The program's captured
// output is kept outside the directory that names() lists, so any new name there was made by the
// program itself.
class CommandLines : public CliRun {};

// The help test walks this list, so a command has its usage text checked by having its name here.
const char *const COMMANDS[] = {"new", "ls", "get", "put", "rm", "rename", "undelete", "check", "format", "pack", "unpack", "view", "copy"};

TEST_F(CommandLines, HelpListsEveryCommandAndEachCommandTellsItsUsage)
{
    Outcome all = tarnwick({"--help"});
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.err, "");
    // rfind with position 0 can match only at the very start, which makes it a test for a prefix;
    // the other tests here use it the same way.
    EXPECT_EQ(all.out.rfind("usage: tarnwick [-b IMAGE_B]", 0), 0u) << all.out;
    for (const char *c : COMMANDS) {
        SCOPED_TRACE(c);
        // The line break and indent before the name and the blank after it make this match a usage
        // line of its own, not the same letters inside another word.
        EXPECT_NE(all.out.find(std::string("\n  tarnwick ") + c + " "), std::string::npos);
        for (const char *form : {"--help", "-h"}) {
            Outcome one = tarnwick({c, form});
            EXPECT_EQ(one.status, 0);
            EXPECT_EQ(one.err, "");
            EXPECT_EQ(one.out.rfind(std::string("usage: tarnwick ") + c + " ", 0), 0u) << one.out;
        }
    }
    // --help among other arguments, after the operands too.
    Outcome late = tarnwick({"ls", "nothere.mgt", "--help"});
    // The image named does not exist, yet the run succeeds: a request for help is answered before
    // any operand is opened.
    EXPECT_EQ(late.status, 0);
    EXPECT_EQ(late.out.rfind("usage: tarnwick ls ", 0), 0u);
    // The directory starts empty and has to stay so: asking for help creates nothing, not even the
    // image named above.
    EXPECT_EQ(names(), std::vector<std::string>{});
}

TEST_F(CommandLines, VersionIsOneLine)
{
    Outcome r = tarnwick({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("tarnwick ", 0), 0u);
    // The first line break must also be the last character. With empty output both sides would be
    // npos and agree, so the prefix test before it is needed too.
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1);
}

TEST_F(CommandLines, BadCommandLinesAndUnusableImagesGiveStatusTwo)
{
    write_image("a.mgt", *sample_disk());
    // 4096 bytes is none of the three lengths a raw image may have, so this file is refused for
    // its size.
    write_file("short.mgt", std::string(4096, 'x'));
    // Has the full length of a raw image, so the size test lets it through and the first byte
    // decides. The same zeros without that byte pass as an empty disk in the check command's
    // tests.
    std::string msdos(819200, '\0');
    msdos[0] = '\xEB';
    write_file("dos.mgt", msdos);
    // A CopyQM file that crashes libdsk's CopyQM driver.
    std::string copyqm(133, '\0');
    // Three characters replace three, so the length stays at 133. The file is offered under two
    // driver names, and each refusal names the driver asked for. Status 2 with one line of error
    // shows that the program ended in order and did not crash.
    copyqm.replace(0, 3, "CQ\x14");
    copyqm[18] = '\x3f';
    copyqm[21] = '\x28';
    copyqm[44] = '\x9e';
    copyqm[69] = '\x98';
    copyqm[111] = '\xbb';
    write_file("q.img", copyqm);
    struct Case {
        std::vector<std::string> args;
        // A part of the error line, to be found anywhere in it; some rows leave out the beginning,
        // which the loop tests for every row.
        std::string says;
    };
    // Some rows show which test comes first. a.txt does not exist, yet its kind is what is
    // refused, so the name is judged before the file is opened. A --dir-tracks of 3 lies within 1
    // to 79 and passes as an option; it fails only against the shape of the disk, so that message
    // names a.mgt and not ls. For --autorun, 65536 is one more than 16 bits can hold.
    const Case cases[] = {
        {{"ls"}, "tarnwick: ls: which image? (tarnwick ls --help)"},
        {{"ls", "--frobnicate", "a.mgt"}, "tarnwick: ls: unknown option '--frobnicate' (tarnwick ls --help)"},
        {{"ls", "-q", "a.mgt"}, "tarnwick: ls: unknown option '-q' (tarnwick ls --help)"},
        {{"ls", "--json=yes", "a.mgt"}, "tarnwick: ls: unknown option '--json'"},
        {{"ls", "a.mgt", "--type"}, "tarnwick: ls: a value is needed after '--type'"},
        {{"ls", "a.mgt", "--dir-tracks", "0"}, "tarnwick: ls: --dir-tracks wants a number of tracks from 1 to 79, not '0'"},
        {{"ls", "a.mgt", "--dir-tracks=4x"}, "--dir-tracks wants a number"},
        {{"ls", "a.mgt", "--dir-tracks", "3"}, "tarnwick: a.mgt: 80 tracks on 2 sides with 3 directory tracks leave more"},
        {{"ls", "missing.mgt"}, "tarnwick: missing.mgt: No such file or directory"},
        {{"ls", "short.mgt"}, "tarnwick: short.mgt: a raw disk image must be 819200, 409600 or 204800 bytes long"},
        {{"ls", "a.txt"}, "tarnwick: a.txt: unknown kind of disk image"},
        {{"ls", "a.mgt", "--type", "nosuch"}, "tarnwick: a.mgt: libdsk has no driver named 'nosuch'"},
        {{"ls", "q.img", "--type", "copyqm"},
         "tarnwick: q.img: libdsk's driver 'copyqm' is not taken (its files are not checked); use raw, rawoo, rawob, "
         "dsk, edsk, floppy"},
        {{"ls", "q.img", "--driver=tele"}, "tarnwick: q.img: libdsk's driver 'tele' is not taken"},
        {{"ls", "dos.mgt"}, "tarnwick: dos.mgt: an MS-DOS disk, not a +D/DISCiPLE disk"},
        {{"rm", "dos.mgt", "*"}, "tarnwick: dos.mgt: an MS-DOS disk, not a +D/DISCiPLE disk"},
        {{"undelete", "dos.mgt", "*"}, "tarnwick: dos.mgt: an MS-DOS disk, not a +D/DISCiPLE disk"},
        {{"check", "dos.mgt"}, "tarnwick: dos.mgt: an MS-DOS disk, not a +D/DISCiPLE disk"},
        {{"rm"}, "tarnwick: rm: which image?"},
        {{"rm", "a.mgt"}, "tarnwick: rm: which files? (tarnwick rm --help)"},
        {{"undelete", "a.mgt"}, "tarnwick: undelete: which files?"},
        {{"undelete", "a.mgt", "old", "--as", "pdf"},
         "tarnwick: undelete: --as wants a file type (basic, code, opentype, ...), not 'pdf'"},
        {{"undelete", "a.mgt", "old", "--as", "subdir"}, "an erased file cannot be brought back as subdir"},
        {{"check"}, "tarnwick: check: which image?"},
        {{"check", "a.mgt", "short.mgt"}, "tarnwick: check: one image only"},
        {{"format"}, "tarnwick: format: which image?"},
        {{"format", "missing.mgt"}, "tarnwick: missing.mgt: No such file or directory"},
        {{"format", "a.mgt", "--dir-tracks", "5"}, "tarnwick: format: unknown option '--dir-tracks'"},
        {{"new"}, "tarnwick: new: which image?"},
        {{"new", "b.mgt", "c.mgt"}, "tarnwick: new: one image only"},
        {{"new", "b.mgt", "--tracks", "60"}, "tarnwick: new: --tracks wants 80 or 40, not '60'"},
        {{"new", "b.mgt", "--sides", "3"}, "tarnwick: new: --sides wants 2 or 1, not '3'"},
        {{"new", "b.mgt", "--sides", "-1"}, "--sides wants 2 or 1, not '-1'"},
        {{"new", "b.mgt", "--dir-tracks", "3"}, "3 directory tracks on 80 tracks and 2 sides leave more data tracks"},
        {{"get", "a.mgt"}, "tarnwick: get: which files?"},
        {{"get", "a.mgt", "game", "-d"}, "tarnwick: get: a value is needed after '-d'"},
        {{"get", "a.mgt", "game", "--as", "pdf"}, "tarnwick: get: --as wants raw, text, basic, listing, astrum, z80, sna, png or tap"},
        {{"get", "dos.mgt", "*"}, "tarnwick: dos.mgt: an MS-DOS disk, not a +D/DISCiPLE disk"},
        {{"put", "a.mgt"}, "tarnwick: put: which files?"},
        {{"put", "a.mgt", "x", "--autorun", "65536"}, "tarnwick: put: --autorun wants a line"},
        {{"put", "dos.mgt", "x"}, "tarnwick: dos.mgt: an MS-DOS disk, not a +D/DISCiPLE disk"},
        {{"pack", "a.mgt"}, "tarnwick: pack: which image and archive?"},
        {{"pack", "a.mgt", "x.pak"}, "tarnwick: pack: which files?"},
        {{"pack", "dos.mgt", "x.pak", "*"}, "tarnwick: dos.mgt: an MS-DOS disk, not a +D/DISCiPLE disk"},
        {{"unpack", "a.mgt"}, "tarnwick: unpack: which archive?"},
        {{"unpack", "a.mgt", "missing.pak"}, "tarnwick: missing.pak: No such file or directory"},
        {{"view"}, "tarnwick: view: which archive?"},
        {{"view", "x.pak", "y.pak"}, "tarnwick: view: one archive only"},
        {{"view", "a.mgt", "--type", "raw"}, "tarnwick: view: unknown option '--type'"},
        {{"copy", "a.mgt"}, "tarnwick: copy: which disks, from and to?"},
        {{"copy", "a.mgt", "missing.mgt"}, "tarnwick: missing.mgt: No such file or directory"},
        {{"copy", "dos.mgt", "a.mgt"}, "tarnwick: dos.mgt: an MS-DOS disk, not a +D/DISCiPLE disk"},
        {{"copy", "a.mgt", "dos.mgt"}, "tarnwick: dos.mgt: an MS-DOS disk, not a +D/DISCiPLE disk"},
    };
    // Taken after the four files are written and before the first run. Names such as b.mgt and
    // x.pak are not among them, so a refused new or pack that had already created its file would
    // show up as an extra name.
    const std::vector<std::string> before = names();
    const std::string image = read_file("a.mgt");
    for (const Case &c : cases) {
        // Joins the arguments into one text, so that a failure tells which row it came from.
        std::string line;
        for (const auto &a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        Outcome r = tarnwick(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Together with the next test this means exactly one line that starts with the program's
        // name. It also rules out empty output, which the line break test alone would let pass.
        EXPECT_EQ(r.err.rfind("tarnwick: ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(names(), before);
        // Compared after each row, so a write to the good image is blamed on the command that made
        // it. The other files are watched by name only.
        EXPECT_EQ(difference(read_file("a.mgt"), image), "");
    }
}

// A word that names no command is the menu's image argument, as before.
TEST_F(CommandLines, AWordThatIsNoCommandStaysTheMenusImage)
{
    // A file of that name (with none, the word is an unknown command).
    write_file("lsx", "");
    // The word begins with the name of a command, so this also shows that commands are matched
    // whole and not by their first letters. The complaint is about the kind of image, which proves
    // that the word was taken as one.
    Outcome r = tarnwick({"lsx"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tarnwick: lsx: unknown kind of disk image (use .mgt, .img, .dsk, .edsk, a /dev/fd drive, or --type)\n");
}

} // namespace
