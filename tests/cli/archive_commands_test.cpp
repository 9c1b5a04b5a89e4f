// tarnwick pack, unpack, view and copy: archives and disks byte for byte
// as the menu's items 4 to 7 leave them, and the refusals.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli_run.h"
#include "formats/archive_builders.h"
#include "sample_disks.h"
#include "support/maintenance_disks.h"

namespace {

class ArchiveCommands : public CliRun {
protected:
    void SetUp() override
    {
        CliRun::SetUp();
        if (program.empty())
            return;
        write_image("a.mgt", *sample_disk());
        // The target disks: blank, and one with a file in use and an
        // erased one whose sectors unpacking must keep clear of.
        write_file("blank.mgt", std::string(819200, '\0'));
        MemoryDiskette d;
        two_files(d, 0);
        write_image("busy.mgt", d);
    }
    // Packs every file of a.mgt into all.pak with the command.
    void pack_all() { ASSERT_EQ(tarnwick({"pack", "a.mgt", "all.pak", "*"}).status, 0); }
};

TEST_F(ArchiveCommands, PackWritesTheArchiveMenuFiveWrites)
{
    const struct {
        std::vector<std::string> patterns;
        const char *keys; // the same files chosen in directory order
    } cases[] = {
        {{"hello", "game"}, "5\r\rXMENU.PAK\r X"},
        {{"h*", "GAME"}, "5\r\r\x1b[B\x1b[B\rXMENU.PAK\r X"},
        {{"*"}, "5\r\r\r\r\rXMENU.PAK\r X"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        unlink(path("MENU.PAK").c_str());
        unlink(path("cli.pak").c_str());
        ASSERT_EQ(menu({"a.mgt"}, c.keys).status, 0);
        std::vector<std::string> args{"pack", "a.mgt", "cli.pak"};
        args.insert(args.end(), c.patterns.begin(), c.patterns.end());
        Outcome r = tarnwick(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        ASSERT_TRUE(exists("MENU.PAK"));
        EXPECT_EQ(difference(read_file("cli.pak"), read_file("MENU.PAK")), "");
    }
}

TEST_F(ArchiveCommands, UnpackPutsWhatMenuSixPuts)
{
    pack_all();
    // Not ALL.PAK: the menu's search ignores case, and would find both.
    copy("all.pak", "MENU.PAK");
    for (const std::string target : {"blank.mgt", "busy.mgt"}) {
        SCOPED_TRACE(target);
        copy(target, "by_menu.mgt");
        copy(target, "by_cli.mgt");
        ASSERT_EQ(menu({"by_menu.mgt"}, "6MENU.PAK\r X").status, 0);
        Outcome r = tarnwick({"unpack", "by_cli.mgt", "all.pak"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        EXPECT_NE(difference(read_file("by_cli.mgt"), read_file(target)), "");
        EXPECT_EQ(difference(read_file("by_cli.mgt"), read_file("by_menu.mgt")), "");
    }
    // The patterns choose records; the others stay in the archive.
    Outcome some = tarnwick({"unpack", "blank.mgt", "all.pak", "[hn]*", "zz"});
    EXPECT_EQ(some.status, 1);
    EXPECT_EQ(some.err, "tarnwick: all.pak: zz: no such file\n");
    EXPECT_EQ(tarnwick({"ls", "blank.mgt"}).out, "  1  hello       basic          1  autorun 10  length 10\n"
                                                 "  2  notes       opentype       2  length 700\n"
                                                 "  3  Hello2      basic          1  autorun -  length 6\n" "778 free Kbytes\n");
}

// A record whose header disagrees with its data is refused by name, as
// check would find the file; the records around it are unpacked, by the
// command and by menu 6 alike.
TEST_F(ArchiveCommands, ARecordWhoseHeaderDisagreesWithItsDataIsRefused)
{
    // Code files of one sector whose data open with their header; one
    // whose record says another start address.
    auto code = [](const char *name, unsigned seed, bool damaged) {
        Bytes area(46), data = images(1, seed);
        area[1 + header::TYPE] = data[header::TYPE] = KIND_CODE - 1;
        if (damaged)
            area[1 + header::START] = 0x80;
        return record_of(record_header(KIND_CODE, name, 1, area), {stored_block(data)});
    };
    const Bytes archive = archive_of({code("first", 1, false), code("damaged", 2, true), code("last", 3, false)});
    write_file("bad.pak", std::string(archive.begin(), archive.end()));
    copy("blank.mgt", "by_cli.mgt");
    Outcome r = tarnwick({"unpack", "by_cli.mgt", "bad.pak"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tarnwick: bad.pak: damaged: the header in its record differs from the first 9 bytes of its data: "
                     "not unpacked\n");
    EXPECT_EQ(tarnwick({"ls", "by_cli.mgt"}).out, "  1  first       code           1  start 0  length 0\n"
                                                  "  2  last        code           1  start 0  length 0\n"
                                                  "779 free Kbytes\n");
    EXPECT_EQ(tarnwick({"check", "by_cli.mgt"}).status, 0);

    copy("bad.pak", "BAD.PAK");
    copy("blank.mgt", "by_menu.mgt");
    Outcome m = menu({"by_menu.mgt"}, "6BAD.PAK\r  X");
    EXPECT_NE(m.out.find("File header of 'damaged   ' does not match its data: not unpacked."), std::string::npos)
        << m.out;
    EXPECT_NE(m.out.find("2 files copied, 0 skipped, 1 failed."), std::string::npos) << m.out;
    EXPECT_EQ(difference(read_file("by_cli.mgt"), read_file("by_menu.mgt")), "");
}

TEST_F(ArchiveCommands, ViewListsTheRecordsAsLsListsTheFiles)
{
    pack_all();
    Outcome r = tarnwick({"view", "all.pak"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "  1  hello       basic          1  autorun 10  length 10\n"
                     "  2  game        code           2  start 32768  length 1000\n"
                     "  3  notes       opentype       2  length 700\n"
                     "  4  Scores      numbers        1  length 26\n"
                     "  5  Hello2      basic          1  autorun -  length 6\n");
    Outcome json = tarnwick({"view", "--json", "all.pak"});
    EXPECT_EQ(json.out.rfind("[\n  {\"number\": 1, \"name\": \"hello\", \"type\": \"basic\", \"sectors\": 1, "
                             "\"autorun\": 10, \"length\": 10},\n",
                             0),
              0u);
    // The menu's view names the same files.
    copy("all.pak", "MENU.PAK");
    Outcome m = menu({"a.mgt"}, "7MENU.PAK\r X");
    for (const char *name : {"hello", "game", "notes", "Scores", "Hello2"})
        EXPECT_NE(m.out.find(name), std::string::npos) << name;
}

// Menu 4 with its one drive: the files packed, F2 for the target, Y to go
// on with the changed disk.
TEST_F(ArchiveCommands, CopyPutsWhatMenuFourPuts)
{
    for (const std::string target : {"blank.mgt", "busy.mgt"}) {
        SCOPED_TRACE(target);
        copy(target, "by_menu.mgt");
        copy(target, "by_cli.mgt");
        ASSERT_EQ(menu({"a.mgt"}, "4\r\r\x1b[B\rX\x1bOQby_menu.mgt\n Y X").status, 0);
        Outcome r = tarnwick({"copy", "a.mgt", "by_cli.mgt", "hello", "game", "Scores"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        EXPECT_NE(difference(read_file("by_cli.mgt"), read_file(target)), "");
        EXPECT_EQ(difference(read_file("by_cli.mgt"), read_file("by_menu.mgt")), "");
    }
    // Without patterns, every file.
    EXPECT_EQ(tarnwick({"copy", "a.mgt", "blank.mgt"}).status, 0);
    EXPECT_EQ(tarnwick({"ls", "blank.mgt"}).out, "  1  hello       basic          1  autorun 10  length 10\n"
                                                 "  2  game        code           2  start 32768  length 1000\n"
                                                 "  3  notes       opentype       2  length 700\n"
                                                 "  4  Scores      numbers        1  length 26\n"
                                                 "  5  Hello2      basic          1  autorun -  length 6\n" "776 free Kbytes\n");
}

TEST_F(ArchiveCommands, PackRefusals)
{
    // An existing file stays unless --force, which replaces it whole.
    write_file("old.pak", "keep");
    Outcome kept = tarnwick({"pack", "a.mgt", "old.pak", "hello"});
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.err, "tarnwick: old.pak: the file exists (--force replaces it)\n");
    EXPECT_EQ(read_file("old.pak"), "keep");
    EXPECT_EQ(tarnwick({"pack", "--force", "a.mgt", "old.pak", "hello"}).status, 0);
    EXPECT_EQ(tarnwick({"view", "old.pak"}).out, "  1  hello       basic          1  autorun 10  length 10\n");

    // A pattern that matches nothing fails alone; the archive holds the others.
    Outcome part = tarnwick({"pack", "a.mgt", "part.pak", "zz", "game"});
    EXPECT_EQ(part.status, 1);
    EXPECT_EQ(part.err, "tarnwick: a.mgt: zz: no such file\n");
    EXPECT_EQ(tarnwick({"view", "part.pak"}).out, "  1  game        code           2  start 32768  length 1000\n");
    // No file at all: no archive.
    EXPECT_EQ(tarnwick({"pack", "a.mgt", "none.pak", "zz"}).status, 1);
    EXPECT_FALSE(exists("none.pak"));

    // A file that cannot be read whole: no archive, nothing left beside it.
    MemoryDiskette d;
    two_files(d, KIND_BASIC);
    set_link(d, {5, 2}, {0, 0});
    write_image("bad.mgt", d);
    const std::vector<std::string> before = names();
    Outcome bad = tarnwick({"pack", "bad.mgt", "bad.pak", "*"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "tarnwick: bad.mgt: victim: the sector chain ends before the sector count is reached\n");
    EXPECT_EQ(names(), before);
}

TEST_F(ArchiveCommands, UnpackRefusals)
{
    pack_all();
    // A file of the same name stays unless --force; the others are put.
    ASSERT_EQ(tarnwick({"copy", "a.mgt", "blank.mgt", "game"}).status, 0);
    copy("blank.mgt", "one_game.mgt");
    Outcome kept = tarnwick({"unpack", "blank.mgt", "all.pak"});
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.err, "tarnwick: blank.mgt: game: a file of that name is on the disk (--force replaces it)\n");
    EXPECT_EQ(tarnwick({"ls", "blank.mgt"}).out, "  1  game        code           2  start 32768  length 1000\n"
                                                 "  2  hello       basic          1  autorun 10  length 10\n"
                                                 "  3  notes       opentype       2  length 700\n"
                                                 "  4  Scores      numbers        1  length 26\n"
                                                 "  5  Hello2      basic          1  autorun -  length 6\n" "776 free Kbytes\n");
    // With --force the file is replaced, as the menu's Y replaces it.
    copy("one_game.mgt", "by_menu.mgt");
    copy("all.pak", "MENU.PAK");
    ASSERT_EQ(menu({"by_menu.mgt"}, "6MENU.PAK\rY X").status, 0);
    Outcome forced = tarnwick({"unpack", "--force", "one_game.mgt", "all.pak"});
    EXPECT_EQ(forced.status, 0);
    EXPECT_EQ(forced.err, "");
    EXPECT_EQ(difference(read_file("one_game.mgt"), read_file("by_menu.mgt")), "");

    // Archives that cannot be read, whole or in part.
    write_file("text.pak", "\x05hello");
    // Inside the blocks of game, the second record.
    write_file("cut.pak", read_file("all.pak").substr(0, 700));
    write_file("blank2.mgt", std::string(819200, '\0'));
    const struct {
        const char *archive;
        int status;
        std::string says;
        std::string listed; // what the disk holds afterwards
    } cases[] = {
        {"missing.pak", 2, "tarnwick: missing.pak: No such file or directory\n", "780 free Kbytes\n"},
        {"text.pak", 2, "tarnwick: text.pak: not a packed archive (its first byte is neither 0 nor 1)\n",
         "780 free Kbytes\n"},
        {"cut.pak", 1, "tarnwick: cut.pak: game: the archive ends inside a record\n",
         "  1  hello       basic          1  autorun 10  length 10\n" "779 free Kbytes\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.archive);
        Outcome r = tarnwick({"unpack", "blank2.mgt", c.archive});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.says);
        EXPECT_EQ(tarnwick({"ls", "blank2.mgt"}).out, c.listed);
    }
    Outcome view_cut = tarnwick({"view", "cut.pak"});
    EXPECT_EQ(view_cut.status, 1);
    EXPECT_EQ(view_cut.err, "tarnwick: cut.pak: the archive ends inside a record\n");
    EXPECT_EQ(tarnwick({"view", "missing.pak"}).status, 2);
    EXPECT_EQ(tarnwick({"view", "text.pak"}).status, 2);
}

// A file whose name the target would take for others' is refused, even
// with --force, and the others go on as they would alone: a name holding
// '*' or '?' stands for other names, and one that differs from an earlier
// file's only in case is that name to the disk.
TEST_F(ArchiveCommands, NamesTheDiskWouldTakeForOthersAreRefused)
{
    // A file's bytes follow from its name, so that a disk of the plain
    // names alone copies the same files.
    auto disk_of = [&](const std::string &image, const std::vector<const char *> &files) {
        MemoryDiskette d;
        DiskBuilder b{d};
        for (size_t i = 0; i < files.size(); ++i)
            b.add_opentype(static_cast<unsigned>(i + 1), files[i], Bytes(100, static_cast<uint8_t>(files[i][0])));
        write_image(image, d);
    };
    const struct {
        std::vector<const char *> files, plain; // plain: those that go on the disk
        std::string says;
    } sources[] = {
        {{"*", "he??o", "fresh"},
         {"fresh"},
         "tarnwick: t.mgt: *: a '*' or '?' in the +D name would stand for other names\n"
         "tarnwick: t.mgt: he??o: a '*' or '?' in the +D name would stand for other names\n"},
        {{"Foo", "FOO", "zed", "Foo"},
         {"Foo", "zed"},
         "tarnwick: t.mgt: FOO: its +D name is that of Foo, an earlier file\n"
         "tarnwick: t.mgt: Foo: its +D name is that of Foo, an earlier file\n"},
    };
    for (const auto &source : sources) {
        SCOPED_TRACE(source.files[0]);
        disk_of("src.mgt", source.files);
        disk_of("plain.mgt", source.plain);
        ASSERT_EQ(tarnwick({"pack", "--force", "src.mgt", "src.pak", "*"}).status, 0);
        copy("a.mgt", "ref.mgt");
        ASSERT_EQ(tarnwick({"copy", "plain.mgt", "ref.mgt"}).status, 0);
        const std::vector<std::string> runs[] = {
            {"copy", "src.mgt", "t.mgt"},
            {"copy", "--force", "src.mgt", "t.mgt"},
            {"unpack", "t.mgt", "src.pak"},
            {"unpack", "--force", "t.mgt", "src.pak"},
        };
        for (const auto &args : runs) {
            SCOPED_TRACE(args[0] + " " + args[1]);
            copy("a.mgt", "t.mgt");
            Outcome r = tarnwick(args);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, source.says);
            EXPECT_EQ(difference(read_file("t.mgt"), read_file("ref.mgt")), "");
        }
    }
}

TEST_F(ArchiveCommands, CopyRefusals)
{
    Outcome same = tarnwick({"copy", "a.mgt", "./a.mgt"});
    EXPECT_EQ(same.status, 2);
    EXPECT_EQ(same.err, "tarnwick: ./a.mgt: the same disk as a.mgt\n");

    // A file of the same name stays unless --force; the others are copied.
    ASSERT_EQ(tarnwick({"copy", "a.mgt", "blank.mgt", "notes"}).status, 0);
    const std::string one = read_file("blank.mgt");
    Outcome kept = tarnwick({"copy", "a.mgt", "blank.mgt", "notes", "game"});
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.err, "tarnwick: blank.mgt: notes: a file of that name is on the disk (--force replaces it)\n");
    EXPECT_EQ(tarnwick({"ls", "blank.mgt"}).out, "  1  notes       opentype       2  length 700\n"
                                                 "  2  game        code           2  start 32768  length 1000\n" "778 free Kbytes\n");
    EXPECT_EQ(tarnwick({"copy", "--force", "a.mgt", "blank.mgt", "notes"}).status, 0);

    // A write-protected target fails at once.
    write_file("ro.mgt", std::string(819200, '\0'));
    chmod(path("ro.mgt").c_str(), 0444);
    Outcome ro = tarnwick({"copy", "a.mgt", "ro.mgt"}, true);
    EXPECT_EQ(ro.status, 1);
    EXPECT_EQ(ro.err, "tarnwick: ro.mgt: hello: the image is write-protected\n");
    EXPECT_EQ(difference(read_file("ro.mgt"), std::string(819200, '\0')), "");
}

} // namespace
