// tarnwick put: the disk it builds is the one menu 3 builds from the same
// PC files with the same details; and the refusals.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli_run.h"
#include "core/volume.h"
#include "formats/kinds.h"
#include "ops/read_file.h"
#include "support/report_log.h"
#include "support/snapshot_fixture.h"

namespace {

std::string bytes_of(const std::vector<uint8_t> &v) { return std::string(v.begin(), v.end()); }
std::vector<uint8_t> bytes_of(const std::string &s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A file as the disk should hold it: its entry number, type and name, the
// header's start and auto-run value (types 1-4), and its data.
struct Expected {
    unsigned entry;
    uint8_t type;
    std::string name;
    uint16_t start, auto_run;
    std::vector<uint8_t> data;
};

// "" when the live files of `image` (a .mgt's bytes), read back by the
// core's reader, are `expected`, in entry order; else the first that
// differs.
std::string files_differing(const std::string &image, const std::vector<Expected> &expected)
{
    DriveBay bay;
    auto disk = std::make_unique<MemoryDiskette>();
    disk->image().assign(image.begin(), image.end());
    bay.insert(0, std::move(disk), false);
    ReportLog ui;
    Volume v(bay, ui);
    size_t k = 0;
    for (unsigned n = 1; n <= 80; ++n) {
        DiskFile f;
        const ReadResult r = read_file(v, n, f);
        if (r == ReadResult::NoFile)
            continue;
        const std::string at = "entry " + std::to_string(n) + ": ";
        if (r != ReadResult::Read)
            return at + "not read";
        if (k == expected.size())
            return at + "not expected";
        const Expected &e = expected[k++];
        std::string name = (e.name + std::string(entry::NAME_LEN, ' ')).substr(0, entry::NAME_LEN);
        if (n != e.entry || f.type != e.type || f.name_string() != name)
            return at + "type " + std::to_string(f.type) + " '" + f.name_string() + "'";
        const std::optional<FileHeader> h = kind_has_header(f.type) ? file_header(f) : std::nullopt;
        if (h && (h->start != e.start || h->auto_run != e.auto_run))
            return at + "start " + std::to_string(h->start) + " auto-run " + std::to_string(h->auto_run);
        // The entry's copy of the header is the file's own.
        if (h && (v.load_sector(entry_track(n), entry_sector(n)) ||
                  !std::equal(f.data.begin(), f.data.begin() + header::SIZE, v.buffer + entry_offset(n) + entry::HEADER)))
            return at + "the entry's copy of the header differs";
        // A snapshot's entry holds no length: it reads as whole sectors.
        const bool snapshot = e.type == KIND_SNAP48 || e.type == KIND_SNAP128;
        const size_t held = snapshot ? (e.data.size() + SECTOR_DATA - 1) / SECTOR_DATA * SECTOR_DATA : e.data.size();
        const std::span<const uint8_t> body = f.body();
        if (body.size() != held || !std::equal(e.data.begin(), e.data.end(), body.begin()))
            return at + "data of " + std::to_string(body.size()) + " bytes differ";
    }
    return k == expected.size() ? "" : "entry for " + expected[k].name + " missing";
}

class Put : public CliRun {
protected:
    void SetUp() override
    {
        CliRun::SetUp();
        // A return inside the base SetUp would end only that function, so an empty program path is
        // tested here too, before any input is written.
        if (program.empty())
            return;
        write_file("prog.bas", "10 PRINT \"hi\"\n20 GO TO 10\n");
        // A fixed pattern that does not read as text: the low byte of i * 7919 / 8, which starts
        // 0, 221, 187. Being the same on each run, it keeps the type that put chooses for data.bin
        // the same too.
        std::string data;
        for (unsigned i = 0; i < 3000; ++i)
            data += static_cast<char>(i * 7919 >> 3);
        write_file("data.bin", data);
        write_file("code.bin", data.substr(0, 500));
        write_file("notes.txt", "line one\r\nline two\n");
        write_file("game.z80", bytes_of(z80_v1(sample_machine(false, 3), true)));
        write_file("s.sna", bytes_of(sna_file(sample_machine(false, 4))));
        write_file("blank.mgt", std::string(819200, '\0'));
    }
    // Runs the commands on a copy of blank.mgt and the menu's keys on
    // another; the two disks must be the same, and changed.
    void same_as_menu(const std::vector<std::vector<std::string>> &commands, const std::string &keys)
    {
        // One image takes all the commands in turn, so the files must come in the same order as in
        // the keys; another order could place entries and sectors differently.
        copy("blank.mgt", "by_cli.mgt");
        copy("blank.mgt", "by_menu.mgt");
        // Taken by value because the command and the image are inserted in front; args[2] is then
        // the first PC file.
        for (auto args : commands) {
            args.insert(args.begin(), {"put", "by_cli.mgt"});
            Outcome r = tarnwick(args);
            EXPECT_EQ(r.status, 0) << args[2];
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "");
        }
        // The keys must end with the menu at its top level, where the added X quits it.
        Outcome m = menu({"by_menu.mgt"}, keys + "X");
        ASSERT_EQ(m.status, 0);
        // Without this check, two disks that were both left blank would pass as equal.
        EXPECT_NE(difference(read_file("by_cli.mgt"), read_file("blank.mgt")), "");
        EXPECT_EQ(difference(read_file("by_cli.mgt"), read_file("by_menu.mgt")), "");
    }
};

TEST_F(Put, BuildsTheDiskMenuThreeBuilds)
{
    // --name keeps the extensions that put takes off, as the menu keeps them.
    same_as_menu({{"prog.bas", "--name", "prog.bas"},
                  {"data.bin"},
                  {"code.bin", "--as", "code", "--start", "40000"},
                  {"notes.txt", "--text"},
                  {"game.z80", "--name", "game.z80"},
                  {"s.sna", "--name", "s.sna"}},
                 // BASIC (offered for a .bas), case-insensitive; opentype,
                 // not text (the data are not); code, not text, at 40000;
                 // text; the snapshots. Each copy ends with its closing line.
                 "3prog.bas\rprog.bas\rXN "
                 "3data.bin\rdata.bin\rX "
                 "3code.bin\rcode.bin\r11X40000\r "
                 "3notes.txt\rnotes.txt\rX "
                 "3game.z80\rgame.z80\r "
                 "3s.sna\rs.sna\r ");
    // 10 PRINT "hi" / 20 GO TO 10, tokenised, with the number's hidden form.
    const std::vector<uint8_t> tokenised = {0x00, 0x0A, 0x06, 0x00, 0xF5, '"', 'h', 'i', '"', 0x0D,
                                          0x00, 0x14, 0x0A, 0x00, 0xEC, '1', '0', 0x0E, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x0D};
    const std::vector<uint8_t> data = bytes_of(read_file("data.bin"));
    // The machines' memory with the stack bytes below the saved SP; a
    // .SNA's interrupt byte is the file's own.
    const Machine sna = sample_machine(false, 4);
    std::vector<uint8_t> sna_image = plusd_image(sna);
    sna_image[static_cast<uint16_t>(sna.sp - 6) - 0x4000u] = sna_file(sna)[19];
    EXPECT_EQ(files_differing(read_file("by_cli.mgt"),
                              {{1, KIND_BASIC, "prog.bas", 23755, 0xFFFF, tokenised},
                               {2, KIND_OPENTYPE, "data.bin", 0, 0, data},
                               {3, KIND_CODE, "code.bin", 40000, 0, std::vector<uint8_t>(data.begin(), data.begin() + 500)},
                               {4, KIND_OPENTYPE, "notes.txt", 0, 0, bytes_of(std::string("line one\rline two\r"))},
                               {5, KIND_SNAP48, "game.z80", 0, 0, plusd_image(sample_machine(false, 3))},
                               {6, KIND_SNAP48, "s.sna", 0, 0, sna_image}}),
              "");
}

TEST_F(Put, NamesKindsAndAutoRun)
{
    same_as_menu({{"prog.bas", "--name", "auto", "--autorun", "10"},
                  {"code.bin", "--as=code", "--start=0x8000", "--autorun", "32768"},
                  {"notes.txt", "--as", "listing", "--name", "list"}},
                 "3prog.bas\rauto\rAX10\rN "
                 "3code.bin\rcode.bin\r11AX32768\r32768\r "
                 "3notes.txt\rlist\r1XN ");
    // --as overrides the name's extension, which the menu always follows.
    ASSERT_EQ(tarnwick({"put", "blank.mgt", "game.z80", "--as", "opentype"}).status, 0);
    ASSERT_EQ(tarnwick({"put", "blank.mgt", "data.bin", "--as", "snapshot"}).status, 1);
    const size_t length = read_file("game.z80").size();
    char line[80];
    std::snprintf(line, sizeof line, "  1  game.z80    opentype   %5zu  length %zu\n", (length + 509) / 510, length);
    EXPECT_EQ(tarnwick({"ls", "blank.mgt"}).out, line + std::string("750 free Kbytes\n"));
}

TEST_F(Put, ASnapshotWithoutItsExtensionIsTakenAsASnaByItsLength)
{
    // 48K, and 128K in its short (bank 0 paged) and long (bank 5 paged)
    // forms: the same file as a .sna and under another name.
    Machine paged_0 = sample_machine(true, 5), paged_5 = sample_machine(true, 6);
    // The low three bits of the port value choose the paged bank: 0x10 gives bank 0 and 0x15 bank
    // 5. Bank 5 is also in memory permanently, so the .sna holds it twice and comes out one bank
    // longer.
    paged_0.port = 0x10;
    paged_5.port = 0x15;
    const std::vector<uint8_t> files[] = {sna_file(sample_machine(false, 4)), sna_128_file(paged_0),
                                          sna_128_file(paged_5)};
    for (const auto &f : files) {
        SCOPED_TRACE(f.size());
        write_file("m.sna", bytes_of(f));
        write_file("m.bin", bytes_of(f));
        copy("blank.mgt", "by_name.mgt");
        copy("blank.mgt", "by_length.mgt");
        // Both puts need --name, as the +D name would otherwise follow the PC name and differ
        // between m.sna and m.bin.
        ASSERT_EQ(tarnwick({"put", "by_name.mgt", "m.sna", "--name", "m"}).status, 0);
        ASSERT_EQ(tarnwick({"put", "by_length.mgt", "m.bin", "--as", "snapshot", "--name", "m"}).status, 0);
        EXPECT_EQ(difference(read_file("by_length.mgt"), read_file("by_name.mgt")), "");
    }
}

// A BASIC text in zmakebas's language comes back from get as it was put,
// its #autorun line the file's autorun line; --autorun takes its place.
TEST_F(Put, BasicTextAndItsAutorunLineComeBackFromGet)
{
    const std::string text = "#autorun 20\n10 LET total=1: PRINT interest;n$\n20 PRINT \"\\a\\*`\";2^10\n";
    write_file("loader.bas", text);
    copy("blank.mgt", "x.mgt");
    ASSERT_EQ(tarnwick({"put", "x.mgt", "loader.bas", "--name", "loader"}).status, 0);
    EXPECT_NE(tarnwick({"ls", "x.mgt"}).out.find("autorun 20 "), std::string::npos);
    Outcome g = tarnwick({"get", "x.mgt", "loader", "-d", "-"});
    EXPECT_EQ(g.status, 0);
    EXPECT_EQ(g.out, text);
    ASSERT_EQ(tarnwick({"put", "x.mgt", "loader.bas", "--name", "loader", "--autorun", "10", "--force"}).status, 0);
    EXPECT_EQ(tarnwick({"get", "x.mgt", "loader", "-d", "-"}).out, "#autorun 10\n" + text.substr(text.find('\n') + 1));
}

TEST_F(Put, ForceReplacesAsTheMenusYesDoes)
{
    same_as_menu({{"data.bin"}, {"code.bin", "--name", "data.bin", "--force"}},
                 "3data.bin\rdata.bin\rX "
                 "3code.bin\rdata.bin\rYX ");
    // The new file alone is there, in the old one's entry, and the old
    // one's sectors are free again.
    EXPECT_EQ(files_differing(read_file("by_cli.mgt"), {{1, KIND_OPENTYPE, "data.bin", 0, 0, bytes_of(read_file("code.bin"))}}),
              "");
    EXPECT_EQ(tarnwick({"ls", "-l", "by_cli.mgt"}).out, "  1  data.bin    opentype       1  length 500\n"
                                                        "779 free Kbytes\n");
}

// A name an earlier file of the run took gives the later file a distinct
// one, told on standard error; the extension that names the form is taken
// off; a .scr of a screen's length is a SCREEN$.
TEST_F(Put, NamesForEveryFile)
{
    write_file("abcdefghij1", "one");
    write_file("abcdefghij2", "two");
    write_file("Foo", "first");
    write_file("FOO", "second");
    write_file("pic.scr", std::string(6912, 's'));
    write_file("long.scr", std::string(6913, 's'));
    copy("blank.mgt", "x.mgt");
    ASSERT_EQ(tarnwick({"put", "x.mgt", "abcdefgh~2"}).status, 1); // no such PC file: nothing taken
    write_file("abcdefgh~2", "on the disk already");
    ASSERT_EQ(tarnwick({"put", "x.mgt", "abcdefgh~2"}).status, 0);
    // The disk does not tell names apart by case: --force must not let
    // the second replace the first.
    Outcome r = tarnwick({"put", "x.mgt", "abcdefghij1", "abcdefghij2", "Foo", "FOO", "prog.bas", "game.z80", "s.sna",
                          "pic.scr", "long.scr", "--force"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "tarnwick: x.mgt: abcdefghij2: its +D name 'abcdefghij' is that of abcdefghij1: stored as "
                     "'abcdefgh~3'\n"
                     "tarnwick: x.mgt: FOO: its +D name 'FOO' is that of Foo: stored as 'FOO~2'\n");
    EXPECT_EQ(tarnwick({"ls", "x.mgt"}).out,
              "  1  abcdefgh~2  opentype       1  length 19\n"
              "  2  abcdefghij  opentype       1  length 3\n"
              "  3  abcdefgh~3  opentype       1  length 3\n"
              "  4  Foo         opentype       1  length 5\n"
              "  5  FOO~2       opentype       1  length 6\n"
              "  6  prog        basic          1  autorun -  length 24\n"
              "  7  game        snap48        97\n"
              "  8  s           snap48        97\n"
              "  9  pic         code          14  start 16384  length 6912\n"
              " 10  long.scr    opentype      14  length 6913\n"
              "666 free Kbytes\n");
}

// A file the disk cannot hold is named, and the files after it are still
// stored; the exit status tells of it.
TEST_F(Put, GoesOnPastAFileTheDiskCannotHold)
{
    write_file("huge.bin", std::string(900000, 'h'));
    write_file("small.txt", "small");
    copy("blank.mgt", "x.mgt");
    Outcome r = tarnwick({"put", "x.mgt", "huge.bin", "small.txt", "prog.bas"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tarnwick: x.mgt: huge.bin: the disk is full\n");
    EXPECT_EQ(tarnwick({"ls", "x.mgt"}).out, "  1  small.txt   opentype       1  length 5\n"
                                             "  2  prog        basic          1  autorun -  length 24\n"
                                             "779 free Kbytes\n");
}

TEST_F(Put, Refusals)
{
    write_file("abcdefghij1", "one");
    write_file("abcdefghij2", "two");
    write_file("Foo", "first");
    write_file("FOO", "second");
    write_file("odd.bas", "10 PRINT \"hi\n");
    write_file("bad.bas", "10 CLS\n20 PRINT \\{300}\n");
    write_file("d*", "a name that is a pattern");
    write_file("big.bin", std::string(70000, 'b'));
    mkdir(path("folder").c_str(), 0755);
    ASSERT_EQ(tarnwick({"put", "blank.mgt", "data.bin"}).status, 0);
    const struct {
        std::vector<std::string> args;
        std::string says;
        std::vector<std::string> stored; // besides data.bin
    } cases[] = {
        {{"data.bin"}, "tarnwick: x.mgt: data.bin: a file of that name is on the disk (--force replaces it)\n", {}},
        {{"missing.bin", "notes.txt"}, "tarnwick: x.mgt: missing.bin: No such file or directory\n", {"notes.txt"}},
        {{"folder"}, "tarnwick: x.mgt: folder: not a regular file\n", {}},
        {{"d*"}, "tarnwick: x.mgt: d*: a '*' or '?' in the +D name would stand for other names (--name gives another)\n",
         {}},
        {{"odd.bas", "--as", "listing"}, "tarnwick: x.mgt: odd.bas: an odd number of quotes in line 10\n", {}},
        {{"bad.bas"}, "tarnwick: x.mgt: bad.bas: line 2 of the text: an escape that cannot be read: \\{300}\n", {}},
        {{"big.bin", "--as", "code"},
         "tarnwick: x.mgt: big.bin: longer than the 65535 bytes a file header can hold (opentype can)\n", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0]);
        copy("blank.mgt", "x.mgt");
        std::vector<std::string> args{"put", "x.mgt"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Outcome r = tarnwick(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.says);
        std::string listed = tarnwick({"ls", "x.mgt"}).out;
        EXPECT_NE(listed.find("data.bin"), std::string::npos);
        for (const std::string &n : c.stored)
            EXPECT_NE(listed.find(n), std::string::npos) << n;
        if (c.stored.empty()) {
            EXPECT_EQ(difference(read_file("x.mgt"), read_file("blank.mgt")), "");
        }
    }
    // The big file goes in as opentype.
    EXPECT_EQ(tarnwick({"put", "blank.mgt", "big.bin"}).status, 0);

    // A write-protected image fails at once.
    write_file("ro.mgt", std::string(819200, '\0'));
    chmod(path("ro.mgt").c_str(), 0444);
    Outcome ro = tarnwick({"put", "ro.mgt", "data.bin", "notes.txt"}, true);
    EXPECT_EQ(ro.status, 1);
    EXPECT_EQ(ro.err, "tarnwick: ro.mgt: data.bin: the image is write-protected\n");
    EXPECT_EQ(difference(read_file("ro.mgt"), std::string(819200, '\0')), "");

    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"put", "blank.mgt", "data.bin", "notes.txt", "--name", "x"},
          {"put", "blank.mgt", "data.bin", "--name", "elevenchars"},
          {"put", "blank.mgt", "data.bin", "--start", "65536"},
          {"put", "blank.mgt", "data.bin", "--as", "screen"}}) {
        SCOPED_TRACE(args[3]);
        EXPECT_EQ(tarnwick(args).status, 2);
    }
}

// A named pipe is never waited for: put (alone, or among the files of a
// folder), view and unpack refuse it at once, unpack before it locks the
// image.
TEST_F(Put, ANamedPipeIsRefusedWithoutWaiting)
{
    alarm_seconds = 10;
    mkdir(path("folder").c_str(), 0755);
    write_file("folder/a.txt", "first\n");
    write_file("folder/b.txt", "second\n");
    ASSERT_EQ(mkfifo(path("folder/pipe").c_str(), 0644), 0);
    struct {
        std::vector<std::string> args;
        int status;
        std::string says;
        std::vector<std::string> stored; // the files beside the pipe
    } cases[] = {
        {{"put", "x.mgt", "folder/pipe"}, 1, "tarnwick: x.mgt: folder/pipe: not a regular file\n", {}},
        {{"put", "x.mgt", "folder/a.txt", "folder/pipe", "folder/b.txt"}, 1,
         "tarnwick: x.mgt: folder/pipe: not a regular file\n", {"a.txt", "b.txt"}},
        {{"view", "folder/pipe"}, 2, "tarnwick: folder/pipe: not a regular file\n", {}},
        {{"unpack", "x.mgt", "folder/pipe"}, 2, "tarnwick: folder/pipe: not a regular file\n", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[c.args.size() - 1]);
        copy("blank.mgt", "x.mgt");
        Outcome r = tarnwick(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.says);
        const std::string listed = tarnwick({"ls", "x.mgt"}).out;
        for (const std::string &n : c.stored)
            EXPECT_NE(listed.find(n), std::string::npos) << n;
        if (c.stored.empty()) {
            EXPECT_EQ(difference(read_file("x.mgt"), read_file("blank.mgt")), "");
        }
    }
}

// A disk whose file's map lost sectors its chain still uses: put, copy,
// unpack and menu 3 refuse to write (sectors are taken from the maps, and
// would be taken from under the chain), and the disk stays as it was.
TEST_F(Put, NothingIsWrittenOnADiskWhereAChainRunsOutsideItsMap)
{
    copy("blank.mgt", "source.mgt");
    ASSERT_EQ(tarnwick({"put", "source.mgt", "notes.txt"}).status, 0);
    ASSERT_EQ(tarnwick({"pack", "source.mgt", "notes.pak", "notes.txt"}).status, 0);
    // data.bin's map is the 195 bytes from 15 of its entry; its six
    // sectors are the first of the disk, the first byte's bits.
    struct Damage {
        const char *what;
        size_t from, bytes;
    } damages[] = {{"the whole map cleared", 15, 195}, {"half its sectors cleared", 15, 1}};
    const std::vector<std::vector<std::string>> writes = {{"put", "x.mgt", "code.bin"},
                                                          {"copy", "source.mgt", "x.mgt"},
                                                          {"unpack", "x.mgt", "notes.pak"}};
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.what);
        copy("blank.mgt", "damaged.mgt");
        ASSERT_EQ(tarnwick({"put", "damaged.mgt", "data.bin"}).status, 0);
        std::string bytes = read_file("damaged.mgt");
        bytes.replace(d.from, d.bytes, std::string(d.bytes, d.bytes == 1 ? '\x38' : '\0'));
        write_file("damaged.mgt", bytes);
        for (const auto &args : writes) {
            SCOPED_TRACE(args[0]);
            copy("damaged.mgt", "x.mgt");
            Outcome r = tarnwick(args);
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("the sector chain of 'data.bin' runs outside its map"), std::string::npos) << r.err;
            EXPECT_EQ(difference(read_file("x.mgt"), bytes), "");
        }
        copy("damaged.mgt", "x.mgt");
        Outcome m = menu({"x.mgt"}, "3code.bin\rCODE\rX  X");
        EXPECT_EQ(m.status, 0);
        EXPECT_NE(m.out.find("File information area is corrupt!"), std::string::npos) << m.out;
        EXPECT_EQ(difference(read_file("x.mgt"), bytes), "");
    }
}

} // namespace
