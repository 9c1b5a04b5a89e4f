// The PC drive layer: DOS path splitting, wildcards, drives, current
// directories, the directory search and unique temporary names.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "libc_faults.h"
#include "platform/atomic_file.h"
#include "platform/pcdrive.h"

namespace {

TEST(Fnsplit, SplitsLikeDos)
{
    struct Case {
        const char *path, *drive, *dir, *name, *ext;
        int flags;
    };
    const Case cases[] = {
        {"C:\\GAMES\\X.TXT", "C:", "\\GAMES\\", "X", ".TXT", DRIVE | DIRECTORY | FILENAME | EXTENSION},
        {"A:X.TXT", "A:", "", "X", ".TXT", DRIVE | FILENAME | EXTENSION},
        {"*.*", "", "", "*", ".*", WILDCARDS | FILENAME | EXTENSION},
        {"a/b/c.bas", "", "a/b/", "c", ".bas", DIRECTORY | FILENAME | EXTENSION},
        {"\\TEXT\\*.BAS", "", "\\TEXT\\", "*", ".BAS", WILDCARDS | DIRECTORY | FILENAME | EXTENSION},
        {"LONGFILENAME.TEXT", "", "", "LONGFILE", ".TEX", FILENAME | EXTENSION},
        {"NAME", "", "", "NAME", "", FILENAME},
        {"NAME.", "", "", "NAME", ".", FILENAME | EXTENSION},
        {"a.b.c", "", "", "a.b", ".c", FILENAME | EXTENSION},
        {"..", "", "..", "", "", DIRECTORY},
        {"x\\..", "", "x\\..", "", "", DIRECTORY},
        {"D:", "D:", "", "", "", DRIVE},
        {"", "", "", "", "", 0},
        {"G?ME", "", "", "G?ME", "", WILDCARDS | FILENAME},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        char drive[MAXDRIVE], dir[MAXDIR], name[MAXFILE], ext[MAXEXT];
        EXPECT_EQ(pc_fnsplit(c.path, drive, dir, name, ext), c.flags);
        EXPECT_STREQ(drive, c.drive);
        EXPECT_STREQ(dir, c.dir);
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(ext, c.ext);
    }
}

TEST(Fnsplit, CutsALongDirectoryAndTakesNullParts)
{
    std::string path = "\\" + std::string(100, 'd') + "\\f.x";
    char dir[MAXDIR];
    EXPECT_EQ(pc_fnsplit(path.c_str(), nullptr, dir, nullptr, nullptr),
              DIRECTORY | FILENAME | EXTENSION | DIRECTORY_CUT);
    EXPECT_EQ(std::string(dir).size(), static_cast<size_t>(MAXDIR - 1));
}

TEST(Wildcards, MatchLikeDosWithoutCase)
{
    struct Case {
        const char *pattern, *name;
        bool match;
    };
    const Case cases[] = {
        {"*.*", "anything", true},      {"*.*", "a.b.c", true},       {"*.BAS", "prog.bas", true},
        {"*.BAS", "prog.bass", false},  {"*.BAS", "prog", false},     {"P*.*", "Prog.txt", true},
        {"P*.*", "xprog.txt", false},   {"PROG.*", "prog", true},     {"PROG.*", "prog.z80", true},
        {"?.TXT", "a.txt", true},       {"?.TXT", "ab.txt", false},   {"GAME?.SNA", "game1.sna", true},
        {"*", "x.y", true},             {"X.TXT", "x.txt", true},     {"X.TXT", "x.txt.bak", false},
        {"*X", "abX", true},            {"*X", "abXy", false},
        // Patterns that match nothing: the "NAME.*" rule takes only a
        // name without an extension, and is no rule for other patterns.
        {"*.BAS", "PROG.B", false},     {"*.BAS", "PROG", false},     {"PROG.*", "PROGRAM", false},
        {"PROG.*", "PRO", false},       {"P.*", "Q", false},          {"X", "Y", false},
        {"?", "ab", false},             {"*", "", true},              {"", "x", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pc_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

class PcDrive : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/tarnwick-pc-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        pc_drives_reset(root);
    }
    void TearDown() override { (void)!std::system(("rm -rf '" + root + "'").c_str()); }
    void make_dir(const std::string &rel) { ASSERT_EQ(mkdir((root + "/" + rel).c_str(), 0755), 0); }
    void make_file(const std::string &rel, const std::string &text = "x")
    {
        std::ofstream(root + "/" + rel) << text;
    }
    std::string curdir(int drive = 0)
    {
        char dir[MAXDIR];
        EXPECT_EQ(pc_getcurdir(drive, dir), 0);
        return dir;
    }
    // Sets the modification time of a folder (of the drive's root when
    // "") to `seconds` from now: a time long past makes the folder's
    // index hold at once; one ahead keeps any index of it from holding, as
    // a change in the same tick of the folder's clock as its read does.
    void set_folder_time(const std::string &rel, long seconds)
    {
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        now.tv_sec += seconds;
        const struct timespec times[2] = {now, now};
        ASSERT_EQ(utimensat(AT_FDCWD, (rel.empty() ? root : root + "/" + rel).c_str(), times, 0), 0);
    }
    std::vector<std::string> search(const char *pattern)
    {
        std::vector<std::string> names;
        ffblk f;
        for (int r = pc_findfirst(pattern, &f); r == 0; r = pc_findnext(&f))
            names.push_back(f.ff_name);
        return names;
    }
    std::string root;
};

TEST_F(PcDrive, CIsTheStartDirectoryWithAnEmptyRootName)
{
    EXPECT_EQ(pc_getdisk(), 2);
    EXPECT_EQ(curdir(), "");
    EXPECT_EQ(curdir(3), "");
    char dir[MAXDIR];
    EXPECT_EQ(pc_getcurdir(4, dir), -1);
    EXPECT_EQ(pc_host_path("X.TXT"), root + "/X.TXT");
    EXPECT_EQ(pc_host_path("C:\\X.TXT"), root + "/X.TXT");
    EXPECT_EQ(pc_host_path("Q:\\X.TXT"), "");
}

TEST_F(PcDrive, ChangeOfDirectoryFollowsDosRules)
{
    make_dir("games");
    make_dir("games/old");
    EXPECT_EQ(pc_chdir("C:\\GAMES\\"), 0);
    EXPECT_EQ(curdir(), "games");
    EXPECT_EQ(pc_chdir("old"), 0);
    EXPECT_EQ(curdir(), "games\\old");
    EXPECT_EQ(pc_host_path("f.bin"), root + "/games/old/f.bin");
    EXPECT_EQ(pc_chdir(".."), 0);
    EXPECT_EQ(curdir(), "games");
    // ".." stops at the drive's root: nothing outside it can be reached.
    EXPECT_EQ(pc_chdir("../../../.."), 0);
    EXPECT_EQ(curdir(), "");
    EXPECT_EQ(pc_host_path("..\\..\\etc\\passwd"), root + "/etc/passwd");
    EXPECT_EQ(pc_chdir("/games/./old"), 0);
    EXPECT_EQ(curdir(), "games\\old");
    EXPECT_EQ(pc_chdir("C:\\"), 0);
    EXPECT_EQ(curdir(), "");
    // A directory that is not there, or a file, changes nothing.
    EXPECT_EQ(pc_chdir("nothere"), -1);
    make_file("plain");
    EXPECT_EQ(pc_chdir("plain"), -1);
    EXPECT_EQ(pc_chdir("Q:\\"), -1);
    EXPECT_EQ(curdir(), "");
}

TEST_F(PcDrive, EachDriveHasItsOwnCurrentDirectory)
{
    make_dir("d");
    make_dir("d/sub");
    make_dir("c1");
    std::string error;
    ASSERT_TRUE(pc_add_drive('d', root + "/d", error)) << error;
    EXPECT_EQ(pc_chdir("D:\\SUB"), 0);
    EXPECT_EQ(pc_getdisk(), 2);
    EXPECT_EQ(curdir(), "");
    EXPECT_EQ(curdir(4), "sub");
    pc_setdisk(3);
    EXPECT_EQ(pc_getdisk(), 3);
    EXPECT_EQ(pc_host_path("x"), root + "/d/sub/x");
    EXPECT_EQ(pc_host_path("C:x"), root + "/x");
    pc_setdisk(7);
    EXPECT_EQ(pc_getdisk(), 3);
}

TEST_F(PcDrive, OnlyExistingDirectoriesOnLettersCToZBecomeDrives)
{
    make_file("file");
    std::string error;
    EXPECT_FALSE(pc_add_drive('A', root, error));
    EXPECT_FALSE(pc_add_drive('b', root, error));
    EXPECT_FALSE(pc_add_drive('1', root, error));
    EXPECT_FALSE(pc_add_drive('E', root + "/nothere", error));
    EXPECT_EQ(error, "'" + root + "/nothere' is not a directory");
    EXPECT_FALSE(pc_add_drive('E', root + "/file", error));
    EXPECT_TRUE(pc_add_drive('Z', root, error));
}

TEST_F(PcDrive, NamesAreFoundWithoutRegardToCase)
{
    make_dir("Games");
    make_file("Games/Manic.TXT", "mm");
    EXPECT_EQ(pc_chdir("\\GAMES"), 0);
    EXPECT_EQ(curdir(), "Games");
    FILE *f = pc_fopen("manic.txt", "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(pc_look_up("C:\\games\\MANIC.TXT").exists);
    // A new file keeps the case it was given.
    EXPECT_EQ(pc_host_path("New.Bin"), root + "/Games/New.Bin");
}

// The case-blind lookup reads a folder once (removing what killed runs
// left there) and follows its changes: the files this program names,
// those it removes, and those that another program makes (seen once the
// folder's time has moved on).
TEST_F(PcDrive, CaseBlindNamesFollowTheFolderAsItChanges)
{
    make_file("abc.TXT");
    make_file("ABC.txt");
    // What a killed run left goes with the same read of the folder.
    pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    make_file(".HALF.TXT.tarnwick-new-" + std::to_string(pid) + "-abcdef");
    // The first in name order of the names that differ only in case.
    EXPECT_EQ(pc_host_path("Abc.Txt"), root + "/ABC.txt");
    EXPECT_EQ(pc_host_path("NONE.BIN"), root + "/NONE.BIN");
    EXPECT_FALSE(pc_look_up(("C:\\.HALF.TXT.tarnwick-new-" + std::to_string(pid) + "-abcdef").c_str()).exists);
    AtomicFile made(root + "/Zed.bin", AtomicFile::Sync::RenameOnly);
    ASSERT_NE(made.stream(), nullptr);
    ASSERT_TRUE(made.commit());
    EXPECT_EQ(pc_host_path("ZED.BIN"), root + "/Zed.bin");
    EXPECT_TRUE(pc_look_up("zed.BIN").exists);
    EXPECT_EQ(pc_remove("abc.txt"), 0);
    EXPECT_EQ(pc_host_path("Abc.Txt"), root + "/abc.TXT");
    set_folder_time("", -3600);
    EXPECT_FALSE(pc_look_up("NEW.DAT").exists);
    make_file("new.Dat");
    EXPECT_EQ(pc_host_path("NEW.DAT"), root + "/new.Dat");
    EXPECT_TRUE(pc_look_up("NEW.DAT").exists);
}

// Names of every length up to two words of the index's hash and more,
// letters in every place, are found in the other case; bytes of UTF-8
// and signs next to the letters are no letters. The same in a folder so
// large that names of up to 6 letters are looked for by their spellings.
TEST_F(PcDrive, EveryLetterOfANameOfAnyLengthIsFoundInTheOtherCase)
{
    const std::string letters = "aBcDeFgHiJkLmNoPqRs";
    for (bool large : {false, true}) {
        SCOPED_TRACE(large ? "a large folder" : "a small folder");
        const std::string sub = large ? "large" : "small";
        make_dir(sub);
        for (int i = 0; large && i < 14000; ++i)
            make_file(sub + "/padding" + std::to_string(i) + ".dat");
        for (size_t n = 1; n <= letters.size(); ++n)
            make_file(sub + "/" + letters.substr(0, n));
        make_file(sub + "/caf\xc3\xa9 x`{.bin");
        make_file(sub + "/x`{.b");
        make_file(sub + "/Pair.b");
        make_file(sub + "/pAIR.B");
        const std::string dir = "\\" + sub + "\\";
        const std::string host = root + "/" + sub + "/";
        // Of two names that differ only in case, the first in name order;
        // asked first, before a longer name has the large folder read.
        EXPECT_EQ(pc_host_path((dir + "pair.b").c_str()), host + "Pair.b");
        EXPECT_EQ(pc_host_path((dir + "X`{.B").c_str()), host + "x`{.b");
        EXPECT_EQ(pc_host_path((dir + "X@[.B").c_str()), host + "X@[.B");
        for (size_t n = 1; n <= letters.size(); ++n) {
            std::string other = letters.substr(0, n);
            for (char &c : other)
                c = static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c));
            EXPECT_EQ(pc_host_path((dir + other).c_str()), host + letters.substr(0, n));
        }
        EXPECT_EQ(pc_host_path((dir + "CAF\xc3\xa9 X`{.BIN").c_str()), host + "caf\xc3\xa9 x`{.bin");
        EXPECT_EQ(pc_host_path((dir + "CAF\xc3\x89 X`{.BIN").c_str()), host + "CAF\xc3\x89 X`{.BIN");
        EXPECT_EQ(pc_host_path((dir + "CAF\xc3\xa9 X@[.BIN").c_str()), host + "CAF\xc3\xa9 X@[.BIN");
    }
}

// Whether a PC file exists goes through symbolic links: one that leads
// nowhere is no file, whether the name's lookup or the folder's index
// answers.
TEST_F(PcDrive, AFileExistsThroughALinkOnlyWhenTheLinkLeadsToOne)
{
    make_file("real.bin");
    ASSERT_EQ(symlink("real.bin", (root + "/good.lnk").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (root + "/dangling.lnk").c_str()), 0);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "with the folder's index" : "by the name's lookup");
        // The index is taken as it stands once the folder's clock has moved on.
        if (pass)
            set_folder_time("", -3600);
        EXPECT_TRUE(pc_look_up("REAL.BIN").exists);
        EXPECT_TRUE(pc_look_up("good.lnk").exists);
        EXPECT_FALSE(pc_look_up("dangling.lnk").exists);
        EXPECT_FALSE(pc_look_up("none.bin").exists);
    }
}

// Of names that differ only in case, the one asked for exactly is the one
// given, whether the folder's index holds or not; another spelling gives
// the first of them in name order. The search finds each.
TEST_F(PcDrive, TheExactNameAmongCaseTwinsIsTheOneGiven)
{
    make_file("Game.bas", "mixed");
    make_file("GAME.BAS", "upper");
    for (bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "with the folder's index" : "before any index");
        if (indexed) {
            set_folder_time("", -3600);
            EXPECT_FALSE(pc_look_up("OTHER.BAS").exists);
        }
        for (const char *name : {"Game.bas", "GAME.BAS"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(pc_host_path(name), root + "/" + name);
            EXPECT_TRUE(pc_look_up(name).exists);
            FILE *f = pc_fopen(name, "rb");
            ASSERT_NE(f, nullptr);
            char got[8] = {};
            EXPECT_EQ(std::fread(got, 1, sizeof got - 1, f), 5u);
            std::fclose(f);
            EXPECT_STREQ(got, name[1] == 'a' ? "mixed" : "upper");
        }
        EXPECT_EQ(pc_host_path("game.BAS"), root + "/GAME.BAS");
    }
    EXPECT_EQ(search("GAME.BAS"), (std::vector<std::string>{"GAME.BAS", "Game.bas"}));
}

// Another program changes the folder after this one has read its index
// and before this one writes a file there: the file it made is seen, and
// is not taken for absent (which would have it replaced without a
// question). A change seen by the folder's time; one in the same tick of
// the folder's clock as the read (the time kept); and another folder
// renamed into the place of the one indexed, with the same time.
TEST_F(PcDrive, AFileThatAnotherProgramMakesAfterTheIndexIsSeen)
{
    struct Case {
        const char *how;
        std::function<void()> before_the_read, change;
    };
    const Case cases[] = {
        {"a change that moves the folder's time",
         [this] { set_folder_time("f", -3600); },
         [this] { make_file("f/late.Txt"); }},
        {"a change in the tick of the read",
         [this] { set_folder_time("f", 3600); },
         [this] {
             struct stat st;
             ASSERT_EQ(stat((root + "/f").c_str(), &st), 0);
             make_file("f/late.Txt");
             const struct timespec times[2] = {st.st_atim, st.st_mtim};
             ASSERT_EQ(utimensat(AT_FDCWD, (root + "/f").c_str(), times, 0), 0);
         }},
        {"another folder renamed into its place",
         [this] { set_folder_time("f", -3600); },
         [this] {
             struct stat st;
             ASSERT_EQ(stat((root + "/f").c_str(), &st), 0);
             make_dir("g");
             make_file("g/early.bin");
             make_file("g/late.Txt");
             const struct timespec times[2] = {st.st_atim, st.st_mtim};
             ASSERT_EQ(utimensat(AT_FDCWD, (root + "/g").c_str(), times, 0), 0);
             ASSERT_EQ(rename((root + "/f").c_str(), (root + "/old").c_str()), 0);
             ASSERT_EQ(rename((root + "/g").c_str(), (root + "/f").c_str()), 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        make_dir("f");
        make_file("f/early.bin");
        c.before_the_read();
        // The lookup that reads the folder's index: no such file yet.
        EXPECT_TRUE(pc_look_up("\\F\\LATE.TXT").absent);
        EXPECT_EQ(pc_host_path("\\F\\EARLY.BIN"), root + "/f/early.bin");
        c.change();
        const PcLookup found = pc_look_up("\\F\\LATE.TXT");
        EXPECT_TRUE(found.exists);
        EXPECT_FALSE(found.absent);
        EXPECT_EQ(found.host, root + "/f/late.Txt");
        (void)!std::system(("rm -rf '" + root + "/f' '" + root + "/old'").c_str());
    }
}

// On FAT a folder's time goes in steps of 2 s: an index read a second
// after the folder's last change may see another change under the same
// time, and is not taken as it stands until the step is past.
TEST_F(PcDrive, OnFatAChangeInTheTwoSecondsOfTheFoldersTimeIsSeen)
{
    make_dir("f");
    FatFolder fat(root + "/f");
    struct stat st;
    ASSERT_EQ(stat((root + "/f").c_str(), &st), 0);
    // A second after the folder's last change.
    struct timespec then = st.st_mtim;
    then.tv_sec += 1;
    ClockAt clock(then);
    EXPECT_TRUE(pc_look_up("\\F\\LATE.TXT").absent);
    make_file("f/late.Txt");
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, (root + "/f").c_str(), times, 0), 0);
    EXPECT_EQ(pc_look_up("\\F\\LATE.TXT").host, root + "/f/late.Txt");
}

TEST_F(PcDrive, SearchFindsOrdinaryMatchingFilesInNameOrder)
{
    make_file("b.bas", "12345");
    make_file("A.BAS");
    make_file("c.txt");
    make_file(".hidden.bas");
    make_dir("dir.bas");
    symlink("nowhere", (root + "/dangling.bas").c_str());
    EXPECT_EQ(search("*.BAS"), (std::vector<std::string>{"A.BAS", "b.bas"}));
    EXPECT_EQ(search("*.*"), (std::vector<std::string>{"A.BAS", "b.bas", "c.txt"}));
    EXPECT_EQ(search("Z*.*"), std::vector<std::string>{});
    ffblk f;
    ASSERT_EQ(pc_findfirst("B.BAS", &f), 0);
    EXPECT_EQ(f.ff_fsize, 5u);
    EXPECT_EQ(pc_findnext(&f), -1);
    EXPECT_EQ(pc_findnext(&f), -1);
    make_dir("sub");
    make_file("sub/in.bas");
    ASSERT_EQ(pc_chdir("sub"), 0);
    EXPECT_EQ(search("*.bas"), std::vector<std::string>{"in.bas"});
}

TEST_F(PcDrive, FilesOpenAndGoByDosPath)
{
    make_dir("out");
    FILE *f = pc_fopen("C:\\OUT\\X.TXT", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("data", f);
    std::fclose(f);
    EXPECT_TRUE(pc_look_up("\\out\\x.txt").exists);
    EXPECT_EQ(pc_fopen("out", "rb"), nullptr);
    EXPECT_EQ(pc_fopen("Q:\\x", "wb"), nullptr);
    EXPECT_EQ(pc_remove("out\\X.TXT"), 0);
    EXPECT_FALSE(pc_look_up("out\\X.TXT").exists);
}

TEST_F(PcDrive, TemporaryNamesAreUniqueAndMadeAtOnce)
{
    make_dir("tmp");
    char first[] = "C:\\TMP\\TWXXXXXX";
    char second[] = "C:\\TMP\\TWXXXXXX";
    ASSERT_EQ(pc_mkstemp(first), 0);
    ASSERT_EQ(pc_mkstemp(second), 0);
    EXPECT_STRNE(first, second);
    EXPECT_EQ(std::string(first).substr(0, 9), "C:\\TMP\\TW");
    EXPECT_NE(std::string(first).substr(9), "XXXXXX"); // the six X characters were replaced
    EXPECT_TRUE(pc_look_up(first).exists);
    EXPECT_TRUE(pc_look_up(second).exists);
    char bad[] = "C:\\TMP\\TWXXXX";
    EXPECT_EQ(pc_mkstemp(bad), -1);
    char nowhere[] = "C:\\NODIR\\TWXXXXXX";
    EXPECT_EQ(pc_mkstemp(nowhere), -1);
}

} // namespace

namespace {

// A typed name: its drive is ignored, its directory is current while the
// name is in use and the former one afterwards, also when it is missing.
TEST_F(PcDrive, TypedNameUsesItsDirectoryForItsLifetime)
{
    make_dir("games");
    make_dir("work");
    ASSERT_EQ(pc_chdir("\\work"), 0);
    // A directory part longer than one can be is not cut to another.
    const std::string deep = "\\games\\" + std::string(60, 'a') + "\\sub\\X.TXT";
    struct Case {
        std::string typed;
        const char *name, *inside;
        int error = 0;
    } cases[] = {
        {"A:\\GAMES\\LONGNAME1.TEXT", "LONGNAME.TEX", "games"},
        {"X.TXT", "X.TXT", "work"},
        {"\\NOWHERE\\X.TXT", "X.TXT", "work", ENOENT},
        {deep, "X.TXT", "work", ENAMETOOLONG},
        {"..\\games\\", "", "games"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        {
            TypedPcPath typed(c.typed.c_str(), 2);
            EXPECT_STREQ(typed.name, c.name);
            EXPECT_EQ(typed.directory_error(), c.error);
            if (c.error == ENOENT) {
                EXPECT_EQ(typed.shown(), "C:\\NOWHERE\\X.TXT");
            }
            char dir[MAXDIR];
            ASSERT_EQ(pc_getcurdir(0, dir), 0);
            EXPECT_STREQ(dir, c.inside);
        }
        char dir[MAXDIR];
        ASSERT_EQ(pc_getcurdir(0, dir), 0);
        EXPECT_STREQ(dir, "work");
    }
}

} // namespace
