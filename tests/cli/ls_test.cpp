// tarnwick ls: the entries as lines or JSON, the erased ones and the free
// space with -l, name patterns, and every image kind giving one listing.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cli_run.h"
#include "sample_disks.h"

namespace {

class Ls : public CliRun {
protected:
    void SetUp() override
    {
        CliRun::SetUp();
        if (!program.empty())
            write_image("a.mgt", *sample_disk());
    }
};

// The line of each entry in use, by entry number.
const std::map<unsigned, std::string> LINES = {
    {1, "  1  hello       basic          1  autorun 10  length 10\n"},
    {2, "  2  game        code           2  start 32768  length 1000\n"},
    {5, "  5  notes       opentype       2  length 700\n"},
    {6, "  6  Scores      numbers        1  length 26\n"},
    {7, "  7  Hello2      basic          1  autorun -  length 6\n"},
};

std::string lines(const std::vector<unsigned> &entries)
{
    std::string text;
    for (unsigned n : entries)
        text += LINES.at(n);
    return text;
}

const std::string IN_USE = lines({1, 2, 5, 6, 7});

TEST_F(Ls, OneLineForEachFileInUse)
{
    Outcome r = tarnwick({"ls", "a.mgt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, IN_USE + "776 free Kbytes\n");
}

// -l adds the erased file and the free space, which are those of the
// menu's directory listing; the entries are the menu's too.
TEST_F(Ls, LongListingHasTheErasedFilesAndTheMenusFreeSpace)
{
    Outcome r = tarnwick({"ls", "-l", "a.mgt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "  1  hello       basic          1  autorun 10  length 10\n"
                     "  2  game        code           2  start 32768  length 1000\n"
                     "  3  old         erased         2\n"
                     "  5  notes       opentype       2  length 700\n"
                     "  6  Scores      numbers        1  length 26\n"
                     "  7  Hello2      basic          1  autorun -  length 6\n"
                     "776 free Kbytes\n");
    EXPECT_EQ(tarnwick({"ls", "a.mgt", "--long"}).out, r.out);

    Outcome m = menu({"a.mgt"}, "1 X");
    EXPECT_NE(m.out.find("\n776 free Kbytes left.\n"), std::string::npos) << m.out;
    const struct {
        unsigned n;
        const char *name;
        unsigned sectors;
    } entries[] = {{1, "hello", 1}, {2, "game", 2}, {3, "old", 2}, {5, "notes", 2}, {6, "Scores", 1}, {7, "Hello2", 1}};
    for (const auto &e : entries) {
        char shown[40];
        std::snprintf(shown, sizeof shown, "%2u %-10s %4u ", e.n, e.name, e.sectors);
        EXPECT_NE(m.out.find(shown), std::string::npos) << shown;
    }
}

TEST_F(Ls, JsonHasTheSameFields)
{
    Outcome r = tarnwick({"ls", "--json", "a.mgt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "{\"image\": \"a.mgt\", \"files\": [\n"
              "  {\"number\": 1, \"name\": \"hello\", \"type\": \"basic\", \"sectors\": 1, \"autorun\": 10, \"length\": 10},\n"
              "  {\"number\": 2, \"name\": \"game\", \"type\": \"code\", \"sectors\": 2, \"start\": 32768, \"length\": 1000},\n"
              "  {\"number\": 5, \"name\": \"notes\", \"type\": \"opentype\", \"sectors\": 2, \"length\": 700},\n"
              "  {\"number\": 6, \"name\": \"Scores\", \"type\": \"numbers\", \"sectors\": 1, \"length\": 26},\n"
              "  {\"number\": 7, \"name\": \"Hello2\", \"type\": \"basic\", \"sectors\": 1, \"autorun\": null, \"length\": 6}\n"
              "], \"free_kbytes\": 776}\n");
    Outcome erased = tarnwick({"ls", "--json", "-l", "a.mgt", "old"});
    EXPECT_EQ(erased.out, "{\"image\": \"a.mgt\", \"files\": [\n  {\"number\": 3, \"name\": \"old\", \"type\": \"erased\", "
                          "\"sectors\": 2}\n], \"free_kbytes\": 776}\n");
    Outcome none = tarnwick({"ls", "--json", "a.mgt", "zz*"});
    EXPECT_EQ(none.out, "{\"image\": \"a.mgt\", \"files\": [], \"free_kbytes\": 776}\n");
    EXPECT_EQ(none.status, 1);
}

// Names are bytes: quotes, backslashes and bytes outside printable ASCII
// are escaped; a name ended by a zero byte ends there.
TEST_F(Ls, JsonEscapesEveryByteOfAName)
{
    auto disk = std::make_unique<MemoryDiskette>();
    DiskBuilder b{*disk};
    b.add_opentype(1, "a\"b\\c", Bytes(1, 0));
    uint8_t *e = b.add_opentype(2, "x", Bytes(1, 0));
    const uint8_t name[10] = {'q', 0x7F, 0x01, 0xA3, ' ', 'z', ' ', ' ', ' ', ' '};
    std::memcpy(e + entry::NAME, name, sizeof name);
    e = b.add_opentype(3, "short", Bytes(1, 0));
    e[entry::NAME + 5] = 0;
    e[entry::NAME + 6] = 'j';
    write_image("odd.mgt", *disk);
    Outcome r = tarnwick({"ls", "--json", "odd.mgt"});
    EXPECT_EQ(r.out, "{\"image\": \"odd.mgt\", \"files\": [\n"
                     "  {\"number\": 1, \"name\": \"a\\\"b\\\\c\", \"type\": \"opentype\", \"sectors\": 1, \"length\": 1},\n"
                     "  {\"number\": 2, \"name\": \"q\\u007f\\u0001\\u00a3 z\", \"type\": \"opentype\", \"sectors\": 1, "
                     "\"length\": 1},\n"
                     "  {\"number\": 3, \"name\": \"short\", \"type\": \"opentype\", \"sectors\": 1, \"length\": 1}\n"
                     "], \"free_kbytes\": 778}\n");
}

// A name's control bytes and bytes that are no character reach no
// terminal as they are: not in ls, not in a diagnostic, not in the
// headless menus' mirror.
TEST_F(Ls, ANamesControlBytesAreShownAsEscapes)
{
    auto disk = std::make_unique<MemoryDiskette>();
    DiskBuilder b{*disk};
    uint8_t *e = b.add_opentype(1, "x", Bytes(1, 0));
    const uint8_t name[10] = {0x1B, '[', '2', 'J', 'a', 0xE9, 0x9B, ' ', ' ', ' '};
    std::memcpy(e + entry::NAME, name, sizeof name);
    set_opentype_length(e, 600); // past its one sector: check and get name it
    write_image("odd.mgt", *disk);
    const std::string shown = "\\x1b[2Ja\\xe9\\x9b";
    EXPECT_EQ(tarnwick({"ls", "odd.mgt"}).out,
              "  1  " + shown + "  opentype       1  length 600\n779 free Kbytes\n");
    Outcome check = tarnwick({"check", "odd.mgt"});
    EXPECT_EQ(check.err, "tarnwick: odd.mgt: " + shown + ": the file's sector chain ends early (its length is 600 bytes)\n");
    Outcome m = menu({"odd.mgt"}, "1 X");
    EXPECT_EQ(m.status, 0);
    EXPECT_NE(m.out.find(" 1 " + shown), std::string::npos) << m.out;
    EXPECT_EQ(m.out.find('\x1b'), std::string::npos);
}

TEST_F(Ls, PatternsAreShellWildcardsWithoutCase)
{
    const struct {
        std::vector<std::string> patterns;
        std::vector<unsigned> listed;
    } cases[] = {
        {{"HEL*"}, {1, 7}},
        {{"hello"}, {1}},
        {{"?ame"}, {2}},
        {{"[gn]*"}, {2, 5}},
        {{"*[0-9]"}, {7}},
        {{"notes", "game", "n*"}, {2, 5}}, // each file once, in directory order
        {{"*"}, {1, 2, 5, 6, 7}},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args{"ls", "a.mgt"};
        args.insert(args.end(), c.patterns.begin(), c.patterns.end());
        SCOPED_TRACE(args[2]);
        Outcome r = tarnwick(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, lines(c.listed) + "776 free Kbytes\n");
    }
}

// A pattern that matches nothing is an error for that pattern; the others
// are still listed. An erased file is matched only with -l.
TEST_F(Ls, APatternThatMatchesNothingFailsAlone)
{
    Outcome r = tarnwick({"ls", "a.mgt", "nothing*", "game", "old"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "  2  game        code           2  start 32768  length 1000\n" "776 free Kbytes\n");
    EXPECT_EQ(r.err, "tarnwick: a.mgt: nothing*: no such file\ntarnwick: a.mgt: old: no such file\n");
    Outcome l = tarnwick({"ls", "-l", "a.mgt", "old"});
    EXPECT_EQ(l.status, 0);
    EXPECT_EQ(l.out, "  3  old         erased         2\n776 free Kbytes\n");
}

// A blank disk lists nothing; the free space follows the geometry.
TEST_F(Ls, BlankDisksOfEachGeometry)
{
    write_file("b.mgt", std::string(819200, '\0'));
    write_file("c.mgt", std::string(409600, '\0'));
    write_file("d.mgt", std::string(204800, '\0'));
    EXPECT_EQ(tarnwick({"ls", "b.mgt"}).out, "780 free Kbytes\n");
    EXPECT_EQ(tarnwick({"ls", "-l", "b.mgt"}).out, "780 free Kbytes\n");
    EXPECT_EQ(tarnwick({"ls", "-l", "c.mgt"}).out, "380 free Kbytes\n");
    EXPECT_EQ(tarnwick({"ls", "-l", "d.mgt"}).out, "180 free Kbytes\n");
    EXPECT_EQ(tarnwick({"ls", "-l", "--dir-tracks", "8", "b.mgt"}).out, "760 free Kbytes\n");
    EXPECT_EQ(tarnwick({"ls", "b.mgt"}).err, "");
    // Too few directory tracks for the disk: more data tracks than a
    // file's sector map can name.
    Outcome few = tarnwick({"ls", "--dir-tracks", "1", "b.mgt"});
    EXPECT_EQ(few.status, 2);
    EXPECT_EQ(few.err, "tarnwick: b.mgt: 80 tracks on 2 sides with 1 directory tracks leave more data tracks than "
                       "a file's map can name\n");
    EXPECT_EQ(tarnwick({"ls", "-l", "--dir-tracks", "1", "d.mgt"}).out, "195 free Kbytes\n");
}

// A disk made by a formatter for another system (every directory byte
// 0xE5) lists its entries as they read, as the menu does, and standard
// error says why they make no sense; the status is 0.
TEST_F(Ls, ADiskFormattedForAnotherSystemIsNamed)
{
    write_file("e5.mgt", std::string(819200, '\xE5'));
    Outcome r = tarnwick({"ls", "-l", "e5.mgt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(r.out.size() - 15), "\n0 free Kbytes\n");
    EXPECT_EQ(r.err, "tarnwick: e5.mgt: not formatted for +D/DISCiPLE (its directory is all 0xE5)\n");
}

// The same disk as .img (all of side 0 first), as .dsk and .edsk, and
// through a libdsk driver named with --type, lists the same.
TEST_F(Ls, EveryImageKindListsTheSame)
{
    const std::string mgt = read_file("a.mgt");
    std::string img;
    for (int head = 0; head < 2; ++head)
        for (int cyl = 0; cyl < 80; ++cyl)
            img += mgt.substr(static_cast<size_t>((cyl * 2 + head) * 5120), 5120);
    write_file("a.img", img);
    copy("a.mgt", "a.bin");
    std::vector<std::vector<std::string>> runs = {{"a.img"}, {"a.bin", "--type", "raw"}, {"a.bin", "--driver=raw"}};
    if (have("dsktrans")) {
        ASSERT_TRUE(shell("dsktrans -itype raw -otype dsk -format mgt800 a.mgt a.dsk"));
        ASSERT_TRUE(shell("dsktrans -itype raw -otype edsk -format mgt800 a.mgt a.edsk"));
        runs.push_back({"a.dsk"});
        runs.push_back({"a.edsk"});
        runs.push_back({"a.edsk", "--type", "edsk"});
    }
    for (auto args : runs) {
        SCOPED_TRACE(args[0]);
        args.insert(args.begin(), "ls");
        Outcome r = tarnwick(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, IN_USE + "776 free Kbytes\n");
    }
}

} // namespace
