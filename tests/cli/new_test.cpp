// tarnwick new: blank images of every kind and geometry, the same as the
// menu's blank disk and as the menu's format makes them; refusals, and an
// old file replaced only by a complete new one.
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli_run.h"
#include "sample_disks.h"

namespace {

// Runs the new command and judges it by exit status, exact output, the bytes written and the
// folder's list of names. The tests share no disk: each builds its files in the folder CliRun
// gives it, where names() shows leftovers as well as missing files. Images are checked against
// three references: plain zeros, what the menu makes or formats, and what ls reads back. The
// refusal and --force tests set up old files first and then look for any change in them.
class New : public CliRun {};

// The disk the menu makes when started without an image.
TEST_F(New, MgtIsTheBlankDiskTheMenuMakes)
{
    Outcome m = menu({}, "X");
    ASSERT_EQ(m.status, 0);
    Outcome r = tarnwick({"new", "a.mgt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(difference(read_file("a.mgt"), read_file("tarnwick.mgt")), "");
    EXPECT_EQ(names(), (std::vector<std::string>{"a.mgt", "tarnwick.mgt"}));
}

// The expected free space is the data less four directory tracks of 5 Kbytes: 160 track sides of
// 5120 bytes are 800 Kbytes, so 780 are free. The .dsk sizes add 256 bytes for the disk's header
// and 256 for each track's, hence 5376.
TEST_F(New, EveryKindAndGeometryOpensWithItsFreeSpace)
{
    const struct {
        std::vector<std::string> args;
        size_t size;
        // Null where the file name does not tell the kind, so that ls needs --type too.
        const char *free;
        // Set where the whole file is not compared with zeros in the loop; .dsk and .edsk files
        // have headers among their sectors.
        bool libdsk;
    } cases[] = {
        {{"a.mgt"}, 819200, "780 free Kbytes\n", false},
        {{"b.mgt", "--sides", "1"}, 409600, "380 free Kbytes\n", false},
        {{"c.mgt", "--tracks=40", "--sides=1"}, 204800, "180 free Kbytes\n", false},
        {{"d.img", "--dir-tracks", "6"}, 819200, "780 free Kbytes\n", false},
        {{"e.dsk"}, 256 + 160 * 5376, "780 free Kbytes\n", true},
        {{"f.edsk", "--tracks", "40"}, 256 + 80 * 5376, "380 free Kbytes\n", true},
        {{"g.EDSK", "--sides", "1"}, 256 + 80 * 5376, "380 free Kbytes\n", true},
        {{"h.bin", "--type", "raw"}, 819200, nullptr, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> args{"new"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Outcome r = tarnwick(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        const std::string bytes = read_file(c.args[0]);
        EXPECT_EQ(bytes.size(), c.size);
        if (!c.libdsk) {
            EXPECT_EQ(bytes, std::string(c.size, '\0'));
        }
        // ls is not given --dir-tracks, so d.img shows 780 and not the 770 that six directory
        // tracks would leave: a blank image is all zeros and keeps no record of the option.
        Outcome l = c.free ? tarnwick({"ls", "-l", c.args[0]}) : tarnwick({"ls", "-l", c.args[0], "--type", "raw"});
        EXPECT_EQ(l.status, 0);
        EXPECT_EQ(l.out, c.free ? c.free : "780 free Kbytes\n");
    }
    // The libdsk kinds hold zeros in every sector.
    if (have("dsktrans")) {
        ASSERT_TRUE(shell("dsktrans -itype dsk -otype raw -format mgt800 e.dsk e.raw"));
        EXPECT_EQ(difference(read_file("e.raw"), std::string(819200, '\0')), "");
        EXPECT_EQ(difference(read_file("h.bin"), std::string(819200, '\0')), "");
    }
    // rfind from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(read_file("e.dsk").rfind("MV - CPC", 0), 0u);
    EXPECT_EQ(read_file("f.edsk").rfind("EXTENDED CPC DSK File\r\nDisk-Info\r\n", 0), 0u);
}

// Formatting a new .dsk or .edsk in the menu changes none of its bytes.
TEST_F(New, DskImagesAreWhatTheMenusFormatMakes)
{
    for (const std::string name : {"a.dsk", "a.edsk"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(tarnwick({"new", name}).status, 0);
        // Only the extension is kept: a.dsk becomes by_menu.dsk. The copy is taken before the menu
        // runs, which leaves the first file as new wrote it.
        copy(name, "by_menu" + name.substr(1));
        Outcome m = menu({"by_menu" + name.substr(1)}, "81YXX");
        ASSERT_EQ(m.status, 0);
        EXPECT_EQ(difference(read_file(name), read_file("by_menu" + name.substr(1))), "");
    }
}

TEST_F(New, RefusalsLeaveEveryFileAsItWas)
{
    write_file("old.mgt", "not a disk");
    mkdir(path("folder.mgt").c_str(), 0755);
    write_image("held.mgt", *sample_disk());
    // The menu stays running through all the cases, which is what makes held.mgt in use.
    start_menu("held.mgt");
    const struct {
        std::vector<std::string> args;
        // The start of the message; some cases leave out its tail.
        std::string says;
    } cases[] = {
        {{"old.mgt"}, "tarnwick: old.mgt: the file exists (--force replaces it)\n"},
        {{"held.mgt"}, "tarnwick: held.mgt: the file exists (--force replaces it)\n"},
        {{"held.mgt", "--force"}, "tarnwick: held.mgt: in use by another program\n"},
        {{"folder.mgt", "--force"}, "tarnwick: folder.mgt: not an image file\n"},
        {{"wide.mgt", "--tracks", "40"},
         "tarnwick: wide.mgt: a raw image of 40 tracks cannot have 2 sides (its size would read as another "
         "geometry; use .dsk)\n"},
        {{"wide.img", "--tracks", "40", "--sides", "2"}, "tarnwick: wide.img: a raw image of 40 tracks cannot"},
        {{"a.txt"}, "tarnwick: a.txt: unknown kind of disk image (use .mgt, .img, .dsk, .edsk, or --type)\n"},
        {{"/dev/no-such-drive"}, "tarnwick: /dev/no-such-drive: a drive, not an image file\n"},
        {{"a.dsk", "--type", "nosuch"}, "tarnwick: a.dsk: libdsk has no driver named 'nosuch'\n"},
        {{"a.imd", "--type", "imd"}, "tarnwick: a.imd: libdsk's driver 'imd' is not taken (its files are not checked)"},
        {{"nodir/a.mgt"}, "tarnwick: nodir/a.mgt: No such file or directory\n"},
    };
    // Taken once the menu is running, so that files it may have made are not blamed on new.
    const std::vector<std::string> before = names();
    const std::string held = read_file("held.mgt");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> args{"new"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Outcome r = tarnwick(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.substr(0, c.says.size()), c.says);
        // The first newline is the last character: one line of diagnostic and no more.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1);
        EXPECT_EQ(names(), before);
    }
    EXPECT_EQ(stop_menu().status, 0);
    EXPECT_EQ(read_file("old.mgt"), "not a disk");
    EXPECT_EQ(difference(read_file("held.mgt"), held), "");
}

// --force: the old file goes only when the new image is whole; its
// permission bits stay.
TEST_F(New, ForceReplacesOnlyWithACompleteImage)
{
    for (const std::string name : {"a.mgt", "a.dsk"}) {
        SCOPED_TRACE(name);
        write_file(name, "old contents");
        chmod(path(name).c_str(), 0640);
        // Under a file size limit the new image cannot be written.
        std::string limited = "cd '" + dir + "' && ulimit -f 100 && exec '" + program + "' new --force " + name +
                              " </dev/null >/dev/null 2>&1";
        // The limit is 100 blocks, at most 102400 bytes even with blocks of 1024, far below either
        // image. It is set in the child shell, so the test's own writes are not limited. The
        // result is nonzero whether the program exits with an error or is killed by the signal for
        // the limit.
        EXPECT_NE(std::system(("sh -c \"" + limited + "\"").c_str()), 0);
        EXPECT_EQ(read_file(name), "old contents");
        // The failed attempt must not leave a partial image under another name either.
        EXPECT_EQ(names(), std::vector<std::string>{name});

        Outcome r = tarnwick({"new", "--force", name});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(tarnwick({"ls", "-l", name}).out, "780 free Kbytes\n");
        struct stat st;
        ASSERT_EQ(stat(path(name).c_str(), &st), 0);
        // The mask drops the file type bits. 0640 differs from the usual 0644 of a new file, so a
        // mode that was not carried over would show.
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        EXPECT_EQ(names(), std::vector<std::string>{name});
        // The next round expects its own file to be alone in the folder.
        unlink(path(name).c_str());
    }
}

} // namespace
