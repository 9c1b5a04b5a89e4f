// The commands' habits beside mtools: an unknown command named with a
// hint, several images listed at once, the free space line, one meaning
// per option name, and readers that share an image.
#include <string>
#include <vector>

#include "cli_run.h"
#include "platform/image_lock.h"
#include "sample_disks.h"

namespace {

class Habits : public CliRun {
protected:
    void SetUp() override
    {
        CliRun::SetUp();
        if (!program.empty())
            write_image("a.mgt", *sample_disk());
    }
};

TEST_F(Habits, AnUnknownCommandIsNamedWithTheNearestOne)
{
    const struct {
        std::vector<std::string> args;
        std::string told;
    } cases[] = {
        {{"lst", "a.mgt"}, "tarnwick: unknown command 'lst' (did you mean 'ls'?)\n"},
        {{"gte"}, "tarnwick: unknown command 'gte' (did you mean 'get'?)\n"},
        {{"udelete", "a.mgt"}, "tarnwick: unknown command 'udelete' (did you mean 'undelete'?)\n"},
        {{"frobnicate"}, "tarnwick: unknown command 'frobnicate' (tarnwick --help lists the commands)\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0]);
        Outcome r = tarnwick(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.told);
        EXPECT_EQ(r.out, "");
    }
    // An existing file of that name is an image, as before; so is a name
    // with a dot (a new image).
    write_file("lst", "");
    EXPECT_EQ(tarnwick({"lst"}).err.find("unknown command"), std::string::npos);
    EXPECT_EQ(tarnwick({"new.mgt", "-b"}).err.find("unknown command"), std::string::npos);
}

// --type is the libdsk driver for every command; undelete's file type is
// --as, and its former spelling --type TYPE is still taken, and told.
TEST_F(Habits, TypeIsTheDriverAndUndeletesFileTypeIsAs)
{
    const std::string note = "tarnwick: undelete: --type opentype taken as the file type; --as opentype says it now "
                             "(--type is the libdsk driver)\n";
    const struct {
        std::vector<std::string> options;
        int status;
        std::string err;
    } cases[] = {
        {{"--as", "opentype"}, 0, ""},
        {{"--type", "opentype"}, 0, note},
        {{"--type", "raw", "--as", "opentype"}, 0, ""},
        {{"--type", "nosuch"}, 2, "tarnwick: a.mgt: libdsk has no driver named 'nosuch'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options[1]);
        write_image("a.mgt", *sample_disk());
        std::vector<std::string> args{"undelete", "a.mgt", "old"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        Outcome r = tarnwick(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
        if (c.status == 0) {
            EXPECT_EQ(tarnwick({"ls", "a.mgt", "old"}).out.substr(0, 33), "  3  old         opentype       2");
        }
    }
    // The driver option reads the same for every command that opens an
    // image.
    for (const char *command : {"ls", "rm", "undelete", "check", "format", "get", "put", "pack", "unpack", "copy"})
        EXPECT_NE(tarnwick({command, "--help"}).out.find("--type DRIVER"), std::string::npos) << command;
}

// ls of several images lists each under its name, as mdir does for
// several drives, each ending with its free space; the operands after the
// images are patterns.
TEST_F(Habits, LsListsEachImageUnderItsNameWithItsFreeSpace)
{
    write_image("b.mgt", *std::make_unique<MemoryDiskette>());
    Outcome r = tarnwick({"ls", "a.mgt", "b.mgt", "h*"});
    EXPECT_EQ(r.status, 1); // h* matches nothing on b.mgt
    EXPECT_EQ(r.out, "a.mgt:\n"
                     "  1  hello       basic          1  autorun 10  length 10\n"
                     "  7  Hello2      basic          1  autorun -  length 6\n"
                     "776 free Kbytes\n"
                     "\n"
                     "b.mgt:\n"
                     "780 free Kbytes\n");
    EXPECT_EQ(r.err, "tarnwick: b.mgt: h*: no such file\n");
    // A name that is no image file there is a pattern, as before.
    Outcome p = tarnwick({"ls", "a.mgt", "c.mgt"});
    EXPECT_EQ(p.out, "776 free Kbytes\n");
    EXPECT_EQ(p.err, "tarnwick: a.mgt: c.mgt: no such file\n");

    Outcome j = tarnwick({"ls", "--json", "a.mgt", "b.mgt", "game"});
    EXPECT_EQ(j.out, "[\n"
                     "{\"image\": \"a.mgt\", \"files\": [\n"
                     "  {\"number\": 2, \"name\": \"game\", \"type\": \"code\", \"sectors\": 2, \"start\": 32768, "
                     "\"length\": 1000}\n"
                     "], \"free_kbytes\": 776},\n"
                     "{\"image\": \"b.mgt\", \"files\": [], \"free_kbytes\": 780}\n"
                     "]\n");
    // An image that cannot be used is told and the others are listed.
    write_file("short.mgt", "x");
    Outcome bad = tarnwick({"ls", "--json", "short.mgt", "b.mgt"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "[\n{\"image\": \"short.mgt\", \"error\": true},\n"
                       "{\"image\": \"b.mgt\", \"files\": [], \"free_kbytes\": 780}\n]\n");
}

// get -n keeps the PC files there and succeeds, telling them once as a
// count; -v names each file a command has done.
TEST_F(Habits, GetNoClobberKeepsAndVerboseNamesEachFileDone)
{
    mkdir(path("out").c_str(), 0755);
    Outcome first = tarnwick({"get", "a.mgt", "game", "notes", "-d", "out", "-v"});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.err, "tarnwick: a.mgt: game: copied to out/game\ntarnwick: a.mgt: notes: copied to out/notes\n");
    write_file("out/game", "mine");
    for (const char *option : {"-n", "--no-clobber"}) {
        SCOPED_TRACE(option);
        Outcome again = tarnwick({"get", "a.mgt", "game", "notes", "hello", "-d", "out", option});
        EXPECT_EQ(again.status, 0);
        EXPECT_EQ(again.err, "tarnwick: a.mgt: 2 files kept: the PC already has a file of its name (--no-clobber)\n");
        EXPECT_EQ(read_file("out/game"), "mine");
        EXPECT_NE(read_file("out/hello.bas"), "");
        unlink(path("out/hello.bas").c_str());
    }
    // Without it, as before: each existing file refused, exit 1.
    EXPECT_EQ(tarnwick({"get", "a.mgt", "game", "-d", "out"}).status, 1);
    EXPECT_EQ(tarnwick({"get", "a.mgt", "game", "-d", "out", "-n", "--force"}).status, 2);

    const struct {
        std::vector<std::string> args;
        std::string told;
    } cases[] = {
        {{"rm", "a.mgt", "game", "-v"}, "tarnwick: a.mgt: game: erased\n"},
        {{"undelete", "a.mgt", "game", "--verbose"}, "tarnwick: a.mgt: game: brought back as code\n"},
        {{"put", "a.mgt", "out/notes", "--name", "copy", "-v"}, "tarnwick: a.mgt: out/notes: stored as copy\n"},
        {{"pack", "a.mgt", "p.pak", "hello", "-v"}, "tarnwick: a.mgt: hello: packed into p.pak\n"},
        {{"new", "b.mgt"}, ""},
        {{"unpack", "b.mgt", "p.pak", "-v"}, "tarnwick: b.mgt: hello: unpacked\n"},
        {{"copy", "a.mgt", "b.mgt", "copy", "-v"}, "tarnwick: b.mgt: copy: copied\n"},
        {{"rm", "a.mgt", "copy"}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0]);
        Outcome r = tarnwick(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, c.told);
    }
}

// put IMAGE - --name N stores standard input, a pipe or a file, of the
// kind --as or the name gives.
TEST_F(Habits, PutDashStoresStandardInput)
{
    const auto put_input = [&](const std::string &bytes, const std::vector<std::string> &args) {
        std::vector<std::string> all{"put", "b.mgt", "-"};
        all.insert(all.end(), args.begin(), args.end());
        return tarnwick_reading(bytes, all);
    };
    write_image("b.mgt", *std::make_unique<MemoryDiskette>());
    EXPECT_EQ(put_input("10 PRINT \"hi\"\n", {"--name", "prog.bas"}).status, 0);
    EXPECT_EQ(put_input("abc", {"--name", "raw", "--as", "code", "--start", "0x4000", "-v"}).err,
              "tarnwick: b.mgt: standard input: stored as raw\n");
    EXPECT_EQ(put_input("", {"--name", "empty"}).status, 0);
    EXPECT_EQ(tarnwick({"ls", "b.mgt"}).out, "  1  prog.bas    basic          1  autorun -  length 10\n"
                                             "  2  raw         code           1  start 16384  length 3\n"
                                             "  3  empty       opentype       1  length 0\n"
                                             "778 free Kbytes\n");
    mkdir(path("out").c_str(), 0755);
    EXPECT_EQ(tarnwick({"get", "b.mgt", "raw", "-d", "out"}).status, 0);
    EXPECT_EQ(read_file("out/raw"), "abc");
    Outcome unnamed = put_input("x", {});
    EXPECT_EQ(unnamed.status, 2);
    EXPECT_EQ(unnamed.err, "tarnwick: put: '-' (standard input) needs --name (tarnwick put --help)\n");
}

} // namespace

// The commands that only read open the image for reading under a shared
// lock: while another reader holds the image, they all run, and every
// command that writes is refused with the image untouched.
TEST_F(Habits, ReadersShareAnImageThatWritersWaitFor)
{
    write_image("b.mgt", *std::make_unique<MemoryDiskette>());
    const std::string before = read_file("a.mgt");
    std::string error;
    std::unique_ptr<ImageLock> reader = ImageLock::take(path("a.mgt"), false, error);
    ASSERT_TRUE(reader) << error;
    const std::vector<std::vector<std::string>> readers = {
        {"ls", "a.mgt"},
        {"get", "a.mgt", "game", "-d", "-"},
        {"check", "a.mgt"},
        {"info", "a.mgt"},
        {"dump", "a.mgt", "notes"},
        {"pack", "a.mgt", "p.pak", "hello"},
        {"copy", "a.mgt", "b.mgt", "game"},
    };
    for (const auto &args : readers) {
        SCOPED_TRACE(args[0]);
        Outcome r = tarnwick(args);
        EXPECT_EQ(r.status, 0) << r.err;
    }
    const std::vector<std::vector<std::string>> writers = {
        {"put", "a.mgt", "p.pak"},
        {"rm", "a.mgt", "game"},
        {"rename", "a.mgt", "game", "play"},
        {"copy", "b.mgt", "a.mgt", "game", "--force"},
        {"format", "a.mgt"},
    };
    for (const auto &args : writers) {
        SCOPED_TRACE(args[0]);
        Outcome r = tarnwick(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "tarnwick: a.mgt: in use by another program\n");
    }
    EXPECT_EQ(difference(read_file("a.mgt"), before), "");
}
