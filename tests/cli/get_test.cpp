// tarnwick get: each PC file byte for byte the one menu 2 writes for the
// same file and form; standard output; and the refusals.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "cli_run.h"
#include "sample_disks.h"
#include "support/maintenance_disks.h"
#include "support/snapshot_fixture.h"

namespace {

class Get : public CliRun {
protected:
    void SetUp() override
    {
        CliRun::SetUp();
        if (program.empty())
            return;
        auto disk = sample_disk();
        put_plusd_snapshot(*disk, 8, sample_machine(false, 1));
        put_plusd_snapshot(*disk, 9, sample_machine(true, 2));
        rename_entry(*disk, 8, "snap48");
        rename_entry(*disk, 9, "snap128");
        write_image("a.mgt", *disk);
        mkdir(path("out").c_str(), 0755);
    }
    static void rename_entry(MemoryDiskette &d, unsigned n, const std::string &name)
    {
        std::string padded = name;
        padded.resize(entry::NAME_LEN, ' ');
        std::memcpy(entry_of(d, n) + entry::NAME, padded.data(), entry::NAME_LEN);
    }
};

TEST_F(Get, EachFileIsTheOneMenuTwoWrites)
{
    // The files menu 2 offers, in its order: hello, game, notes, Hello2,
    // snap48, snap128.
    const struct {
        const char *file;
        const char *as;       // "" for the default form
        int position;         // on the selection screen
        const char *details;  // the menu's keys after the output name
        const char *menu_out; // the name the menu gives its PC file
        const char *cli_out;  // and the one get gives it
    } cases[] = {
        {"hello", "listing", 0, "", "M", "hello.bas"},
        {"Hello2", "listing", 3, "", "M", "Hello2.bas"},
        {"game", "", 1, "X", "M", "game"},
        {"game", "raw", 1, "X", "M", "game"},
        {"game", "text", 1, "1X", "M", "game"},
        {"game", "astrum", 1, "2X", "M", "game"},
        {"notes", "", 2, "1X", "M", "notes"},
        {"notes", "text", 2, "X", "M", "notes"},
        {"notes", "astrum", 2, "2X", "M", "notes"},
        {"snap48", "", 4, "1", "M.Z80", "snap48.z80"},
        {"snap48", "z80", 4, "1", "M.Z80", "snap48.z80"},
        {"snap48", "sna", 4, "2", "M.SNA", "snap48.sna"},
        {"snap128", "", 5, "", "M.Z80", "snap128.z80"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.as);
        unlink(path(c.menu_out).c_str());
        unlink(path("out/" + std::string(c.cli_out)).c_str());
        std::string keys = "2";
        for (int i = 0; i < c.position; ++i)
            keys += "\x1b[B";
        keys += std::string("\rXM\r") + c.details + " X";
        ASSERT_EQ(menu({"a.mgt"}, keys).status, 0);
        std::vector<std::string> args{"get", "a.mgt", c.file, "-d", "out"};
        if (*c.as)
            args.push_back(std::string("--as=") + c.as);
        Outcome r = tarnwick(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        ASSERT_TRUE(exists(c.menu_out));
        EXPECT_EQ(difference(read_file("out/" + std::string(c.cli_out)), read_file(c.menu_out)), "");
    }
}

TEST_F(Get, PatternsTakeEveryFileWithAPcFormUnderItsOwnName)
{
    Outcome r = tarnwick({"get", "a.mgt", "*", "-d", "out"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(names_in("out"),
              (std::vector<std::string>{"Hello2.bas", "game", "hello.bas", "notes", "snap128.z80", "snap48.z80"}));
    // An array has no PC form.
    Outcome array = tarnwick({"get", "a.mgt", "Scores", "game", "-d", "out", "--force"});
    EXPECT_EQ(array.status, 1);
    EXPECT_EQ(array.err, "tarnwick: a.mgt: Scores: is an array: it has no PC form (use --tap)\n");
    // A pattern that names nothing at all is told as before.
    EXPECT_EQ(tarnwick({"get", "a.mgt", "nothing*", "-d", "out"}).err, "tarnwick: a.mgt: nothing*: no such file to copy\n");
}

// A name says the form: its extension in place of one that names another
// form, raw code and opentype as they are; --as tap writes each file as a
// tape of its own, which put gives back as the same entry and data.
TEST_F(Get, NamesSayTheFormAndEachFileTakesItsOwnTape)
{
    auto disk = sample_disk();
    put_plusd_snapshot(*disk, 8, sample_machine(false, 1));
    rename_entry(*disk, 8, "game.sna");
    rename_entry(*disk, 5, "notes.z80");
    write_image("b.mgt", *disk);
    ASSERT_EQ(tarnwick({"get", "b.mgt", "game.sna", "notes.z80", "hello", "-d", "out"}).status, 0);
    ASSERT_EQ(tarnwick({"get", "b.mgt", "game.sna", "--as", "sna", "-d", "out"}).status, 0);
    EXPECT_EQ(names_in("out"), (std::vector<std::string>{"game.sna", "game.z80", "hello.bas", "notes.z80"}));

    const std::vector<std::string> files{"hello", "game", "Scores", "Hello2"};
    std::vector<std::string> args{"get", "a.mgt", "--as", "tap", "-d", "out"};
    args.insert(args.begin() + 2, files.begin(), files.end());
    ASSERT_EQ(tarnwick(args).status, 0);
    write_file("blank.mgt", std::string(819200, '\0'));
    std::vector<std::string> put{"put", "blank.mgt"};
    for (const std::string &f : files)
        put.push_back(path("out/" + f + ".tap"));
    Outcome r = tarnwick(put);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (const std::string &f : files) {
        SCOPED_TRACE(f);
        // The entry as ls shows it but for its number, and the tape.
        auto without_number = [](const std::string &out) {
            const std::string line = out.substr(0, out.find('\n'));
            return line.substr(line.find_first_not_of(" 0123456789"));
        };
        EXPECT_EQ(without_number(tarnwick({"ls", "blank.mgt", f}).out), without_number(tarnwick({"ls", "a.mgt", f}).out));
        EXPECT_EQ(tarnwick({"get", "blank.mgt", f, "--as", "tap", "-d", "-"}).out, read_file("out/" + f + ".tap"));
    }
}

TEST_F(Get, DashWritesTheOneFileToStandardOutput)
{
    ASSERT_EQ(tarnwick({"get", "a.mgt", "game", "-d", "out"}).status, 0);
    Outcome r = tarnwick({"get", "a.mgt", "GAME", "-d", "-"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, read_file("out/game"));
    Outcome two = tarnwick({"get", "a.mgt", "h*", "-d", "-"});
    EXPECT_EQ(two.status, 2);
    EXPECT_EQ(two.out, "");
    EXPECT_EQ(two.err, "tarnwick: get: '-d -' writes one file, and 2 match (tarnwick get --help)\n");
}

TEST_F(Get, AReaderThatStopsEarlyLeavesNoCopyBehind)
{
    // More than a pipe holds, so that the program is still writing when
    // the reader goes (as `get ... -d - | head -c 1` does).
    write_file("big.bin", std::string(300000, 'b'));
    ASSERT_EQ(tarnwick({"put", "a.mgt", "big.bin"}).status, 0);
    mkdir(path("tmp").c_str(), 0755);
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    const pid_t reader = fork();
    if (reader == 0) {
        const int fd = open(path("pipe").c_str(), O_RDONLY);
        char c;
        _exit(fd >= 0 && read(fd, &c, 1) == 1 ? 0 : 1);
    }
    // The program is ended by SIGPIPE, as under a shell.
    setenv("TMPDIR", path("tmp").c_str(), 1);
    const auto pipe_signal = signal(SIGPIPE, SIG_DFL);
    tarnwick_writing_to(path("pipe"), {"get", "a.mgt", "big.bin", "-d", "-"});
    signal(SIGPIPE, pipe_signal);
    unsetenv("TMPDIR");
    int status;
    ASSERT_EQ(waitpid(reader, &status, 0), reader);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(names_in("tmp"), std::vector<std::string>{});
}

TEST_F(Get, Refusals)
{
    // An existing PC file stays unless --force.
    write_file("out/game", "mine");
    Outcome kept = tarnwick({"get", "a.mgt", "game", "notes", "-d", "out"});
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.err, "tarnwick: a.mgt: game: out/game: the file exists (--force replaces it)\n");
    EXPECT_EQ(read_file("out/game"), "mine");
    EXPECT_TRUE(exists("out/notes"));
    Outcome forced = tarnwick({"get", "a.mgt", "game", "-d", "out", "--force"});
    EXPECT_EQ(forced.status, 0);
    EXPECT_EQ(difference(read_file("out/game"), std::string(1000, '\xC9')), "");
    // A name the PC file cannot take says the system's reason.
    ASSERT_EQ(unlink(path("out/notes").c_str()), 0);
    ASSERT_EQ(mkdir(path("out/notes").c_str(), 0755), 0);
    Outcome isdir = tarnwick({"get", "a.mgt", "notes", "-d", "out", "--force"});
    EXPECT_EQ(isdir.status, 1);
    EXPECT_EQ(isdir.err, "tarnwick: a.mgt: notes: out/notes: cannot be made: Is a directory\n");

    // A form the kind has not.
    Outcome form = tarnwick({"get", "a.mgt", "game", "hello", "-d", "out", "--as", "listing", "--force"});
    EXPECT_EQ(form.status, 1);
    EXPECT_EQ(form.err, "tarnwick: a.mgt: game: a code file cannot be got as listing\n");
    Outcome sna = tarnwick({"get", "a.mgt", "snap128", "-d", "out", "--as", "sna"});
    EXPECT_EQ(sna.err, "tarnwick: a.mgt: snap128: a snap128 file cannot be got as sna\n");

    Outcome nodir = tarnwick({"get", "a.mgt", "game", "-d", "nothere"});
    EXPECT_EQ(nodir.status, 2);
    EXPECT_EQ(nodir.err, "tarnwick: nothere: No such file or directory\n");
    Outcome bad = tarnwick({"get", "a.mgt", "game", "--as", "pdf"});
    EXPECT_EQ(bad.status, 2);

    // Two +D names that give one PC name: the second is refused, --force or not.
    MemoryDiskette slashes;
    DiskBuilder b{slashes};
    b.add_opentype(1, "a/b", Bytes(3, 'x'));
    b.add_opentype(2, "a_b", Bytes(3, 'y'));
    write_image("slash.mgt", slashes);
    Outcome same = tarnwick({"get", "slash.mgt", "a?b", "-d", "out", "--force"});
    EXPECT_EQ(same.status, 1);
    EXPECT_EQ(same.err, "tarnwick: slash.mgt: a_b: its PC name 'a_b' is that of a file copied before\n");
    EXPECT_EQ(read_file("out/a_b"), "xxx");

    // A file that cannot be read to its end leaves no PC file.
    MemoryDiskette d;
    two_files(d, KIND_BASIC);
    set_link(d, {5, 1}, {0, 0});
    write_image("x.mgt", d);
    Outcome broken = tarnwick({"get", "x.mgt", "victim", "other", "-d", "out"});
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.err, "tarnwick: x.mgt: victim: the file's sector chain ends early\n");
    EXPECT_FALSE(exists("out/victim"));
    EXPECT_TRUE(exists("out/other"));
}

} // namespace
