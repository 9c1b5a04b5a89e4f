// tarnwick undelete: the image it leaves is the one the utilities'
// undelete leaves; the type from --as or the file header; and each
// refusal, which leaves the image as it was.
#include <functional>
#include <string>
#include <vector>

#include "cli_run.h"
#include "sample_disks.h"
#include "support/maintenance_disks.h"

namespace {

class Undelete : public CliRun {};

TEST_F(Undelete, LeavesTheImageTheMenuLeaves)
{
    // hello (BASIC), game (code) and old (opentype) erased.
    auto disk = sample_disk();
    entry_of(*disk, 1)[entry::TYPE] = 0;
    entry_of(*disk, 2)[entry::TYPE] = 0;
    write_image("a.mgt", *disk);
    const struct {
        std::vector<std::string> args;
        const char *keys; // the same job in the utilities menu
    } cases[] = {
        // The types that the file headers name.
        {{"hello", "game"}, "83\r\rXAD XX"},
        {{"old", "--as", "opentype"}, "83\x1b[B\x1b[B\rXJ XX"},
        {{"game", "--as=code"}, "83\x1b[B\rXD XX"},
        // A file with a header may be given a type without one.
        {{"g*", "--as", "snap48"}, "83\x1b[B\rXE XX"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        copy("a.mgt", "by_menu.mgt");
        copy("a.mgt", "by_cli.mgt");
        Outcome m = menu({"by_menu.mgt"}, c.keys);
        ASSERT_EQ(m.status, 0);
        ASSERT_NE(m.out.find("has been un-errased."), std::string::npos) << m.out;
        std::vector<std::string> args{"undelete", "by_cli.mgt"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Outcome r = tarnwick(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        EXPECT_NE(difference(read_file("by_cli.mgt"), read_file("a.mgt")), "");
        EXPECT_EQ(difference(read_file("by_cli.mgt"), read_file("by_menu.mgt")), "");
    }
}

TEST_F(Undelete, EachRefusalLeavesTheImageAsItWas)
{
    const struct {
        const char *what;
        std::function<void(MemoryDiskette &)> damage;
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {"another file took a sector", [](MemoryDiskette &d) { put_file(d, 3, KIND_CODE, "thief", {{5, 2}}); },
         {"victim"}, "tarnwick: x.mgt: victim: another file has taken some of its sectors\n"},
        {"the chain ends early", [](MemoryDiskette &d) { set_link(d, {5, 2}, {0, 0}); }, {"victim"},
         "tarnwick: x.mgt: victim: its sector chain does not agree with its map and sector count\n"},
        {"the chain leaves the map", [](MemoryDiskette &d) { set_link(d, {5, 2}, {6, 1}); }, {"victim"},
         "tarnwick: x.mgt: victim: its sector chain does not agree with its map and sector count\n"},
        {"the header names another type", [](MemoryDiskette &) {}, {"victim", "--as", "code"},
         "tarnwick: x.mgt: victim: not a code file: its file header names another type\n"},
        {"no header names the type", [](MemoryDiskette &d) { entry_of(d, VICTIM)[entry::HEADER] = 10; }, {"victim"},
         "tarnwick: x.mgt: victim: no file header names its type (--as gives it)\n"},
        {"the data do not start with the header",
         [](MemoryDiskette &d) { d.sector_data(5, 1)[header::START] ^= 1; }, {"victim"},
         "tarnwick: x.mgt: victim: no file header names its type (--as gives it)\n"},
        {"no erased file of that name", [](MemoryDiskette &) {}, {"other", "zz*"},
         "tarnwick: x.mgt: other: no such erased file\ntarnwick: x.mgt: zz*: no such erased file\n"},
        {"two files in use share a sector",
         [](MemoryDiskette &d) { put_file(d, 3, KIND_CODE, "twin", {{4, 2}}); }, {"victim"},
         "tarnwick: x.mgt: two files in use share a sector: the directory is corrupt\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MemoryDiskette d;
        two_files(d, 0);
        c.damage(d);
        write_image("x.mgt", d);
        const std::string before = read_file("x.mgt");
        std::vector<std::string> args{"undelete", "x.mgt"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Outcome r = tarnwick(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.says);
        EXPECT_EQ(difference(read_file("x.mgt"), before), "");
    }
}

// The second of two erased files on the same sectors is refused once the
// first is back; the first stays back and the status tells of the second.
TEST_F(Undelete, TheFirstOfTwoOverlappingFilesComesBack)
{
    MemoryDiskette d;
    two_files(d, 0);
    put_file(d, 3, KIND_CODE, "victim", {{5, 3}});
    entry_of(d, 3)[entry::TYPE] = 0;
    write_image("x.mgt", d);
    Outcome r = tarnwick({"undelete", "x.mgt", "victim"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tarnwick: x.mgt: victim: another file has taken some of its sectors\n");
    EXPECT_EQ(tarnwick({"ls", "x.mgt", "victim"}).out, "  2  victim      basic          3  autorun 10  length 1521\n" "777 free Kbytes\n");
}

} // namespace
