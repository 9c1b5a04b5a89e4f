// The tape and screen commands: put of .TAP and .TZX files (the disk menu 3
// builds, damaged blocks, name clashes), get --tap (the same tape back, the
// field's tools reading it, the files refused), get --as png (the pixels of
// each kind of screen) and the mark ls -l gives the files it can draw.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cli_run.h"
#include "formats/screen_png.h"
#include "formats/screen_pixels.h"
#include "formats/tape_builders.h"
#include "sample_disks.h"
#include "support/maintenance_disks.h"

namespace {

// The tape builders work in Bytes, while read_file, write_file and difference work in strings.
// Both conversions go by the range, so the zero bytes a header or a program holds do not end the
// text early.
std::string text_of(const Bytes &b) { return std::string(b.begin(), b.end()); }
Bytes bytes_of(const std::string &s) { return Bytes(s.begin(), s.end()); }

// What a tool writes (standard output and error), and whether it ended
// with 0.
struct ToolRun {
    std::string output;
    // Stays false when the tool could not be started, and then output is empty.
    bool ok = false;
};
// Runs the command through the shell, so a path in it has to be quoted by the caller. The
// redirection is appended to the end of the text and so belongs to the last command in it: pass
// one simple command, not a list.
ToolRun run_tool(const std::string &command)
{
    ToolRun r;
    FILE *p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return r;
    char block[4096];
    // The pipe is read to its end before pclose waits for the tool; a tool with more to write than
    // the pipe holds would otherwise be stuck or cut off, and its status would say nothing useful.
    for (size_t n; (n = std::fread(block, 1, sizeof block, p)) > 0;)
        r.output.append(block, n);
    // pclose gives a wait status, which is 0 just for a normal exit with code 0. A signal or a
    // missing tool leaves ok false.
    r.ok = pclose(p) == 0;
    return r;
}

// A program of one line, 10 REM and letters, of `program` bytes, and
// letters after it up to n bytes in all (its variables).
Bytes rem_program(size_t n, size_t program)
{
    // Needs 6 <= program <= n: four bytes of line number and length, the REM token and the closing
    // 0x0D must fit in the program, and the program in the buffer.
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>('a' + i % 26);
    // The length field of a BASIC line counts what follows it, token and 0x0D included. For
    // rem_program(45, 30) it is 26, stored low byte first as 26, 0; the line number before it is
    // stored high byte first. Bytes 30 to 44 keep their letters and serve as variables.
    const size_t body = program - 4;
    b[0] = 0;
    b[1] = 10;
    b[2] = static_cast<uint8_t>(body);
    b[3] = static_cast<uint8_t>(body >> 8);
    b[4] = 0xEA;
    b[program - 1] = 0x0D;
    return b;
}

// A program and two code files, each of one sector, as header and data
// block pairs.
std::vector<Pair> small_pairs()
{
    return {
        {0, "loader    ", 10, 30, rem_program(45, 30)},
        {3, "code      ", 32768, 32768, pattern(300, 2)},
        {3, "more      ", 40000, 32768, pattern(20, 3)},
    };
}
// Pair i becomes blocks 2i and 2i + 1 of the result. The commands count blocks from 1, so the data
// of "code", at index 3 here, is block 4 in their messages.
std::vector<Bytes> blocks_of(const std::vector<Pair> &pairs)
{
    std::vector<Bytes> blocks;
    for (const Pair &p : pairs) {
        blocks.push_back(header_block(p.type, p.name, static_cast<unsigned>(p.body.size()), p.param1, p.param2));
        blocks.push_back(rom_block(0xFF, p.body));
    }
    return blocks;
}

// Gives the tests below a blank disk to put tapes on, and shorthands to move tapes and pictures
// between Bytes and files.
class TapeCommands : public CliRun {
protected:
    void SetUp() override
    {
        CliRun::SetUp();
        // 819200 bytes are 80 tracks of two sides with ten sectors of 512 bytes. With a zeroed
        // directory the disk is empty and has 780 Kbytes for files, the figure from which the free
        // space in the listings below comes down.
        if (!program.empty())
            write_file("blank.mgt", std::string(819200, '\0'));
    }
    // `tarnwick put IMAGE ARGS...` on a fresh copy of blank.mgt.
    Outcome put_on_blank(const std::string &image, const std::vector<std::string> &args)
    {
        // Starting over from the blank disk lets a test use one image name for many runs: entries
        // and sectors are given out from the beginning again, so results can be compared sector
        // for sector.
        copy("blank.mgt", image);
        // Options may stand among args too, as --force and --name do below; they are passed on in
        // the order given.
        std::vector<std::string> all{"put", image};
        all.insert(all.end(), args.begin(), args.end());
        return tarnwick(all);
    }
    void write_bytes(const std::string &name, const Bytes &b) const { write_file(name, text_of(b)); }
    // Goes through the decoded pixels, so the tests do not depend on how the PNG was compressed.
    std::vector<Rgb> picture(const std::string &name) const { return decoded(bytes_of(read_file(name))); }
};

// Compares the command with the interactive program on equal blank disks. The three spellings show
// that a tape is known by its extension in either case; were one missed, the file would be stored
// whole as a single file.
TEST_F(TapeCommands, PutOfATapeBuildsTheDiskMenuThreeBuilds)
{
    const Bytes tap = tap_of_pairs(small_pairs());
    for (const char *name : {"game.tap", "GAME.TAP", "Game.Tap"}) {
        SCOPED_TRACE(name);
        write_bytes(name, tap);
        Outcome r = put_on_blank("by_cli.mgt", {name});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        copy("blank.mgt", "by_menu.mgt");
        // The keys are 3, the tape's name with Return, then a space and X. A failed menu run ends
        // the test here, because by_menu.mgt would be no reference to compare with.
        ASSERT_EQ(menu({"by_menu.mgt"}, std::string("3") + name + "\r X").status, 0);
        EXPECT_EQ(difference(read_file("by_cli.mgt"), read_file("by_menu.mgt")), "");
        // The program's length is that of its whole block, 45, variables included. Three files of
        // one sector take 1.5 of the 780 Kbytes, and the 778.5 left are shown rounded down.
        EXPECT_EQ(tarnwick({"ls", "by_cli.mgt"}).out, "  1  loader      basic          1  autorun 10  length 45\n"
                                                      "  2  code        code           1  start 32768  length 300\n"
                                                      "  3  more        code           1  start 40000  length 20\n" "778 free Kbytes\n");
        unlink(path(name).c_str());
    }
    // On a terminal, a progress figure for each file made.
    write_bytes("game.tap", tap);
    copy("blank.mgt", "t.mgt");
    // The figure is drawn over itself with a carriage return, so the text looked for starts with
    // \r. Without a terminal the same command printed nothing, as checked above.
    Outcome t = tarnwick_on_terminal({"put", "t.mgt", "game.tap"});
    EXPECT_EQ(t.status, 0);
    for (const char *file : {"loader", "code", "more"})
        EXPECT_NE(t.out.find(std::string("\rtarnwick: t.mgt: game.tap: ") + file + " 100%"), std::string::npos)
            << file << "\n" << t.out;
}

// Works because a blank disk is filled in tape order and get reads the entries in disk order: both
// the headers and the order of the blocks have to survive for the files to be equal.
TEST_F(TapeCommands, TapeToDiskToTapeGivesTheSameBytes)
{
    // BASIC with variables and without an auto-start line, both arrays,
    // code and a SCREEN$.
    const Bytes tap = tap_of_pairs(standard_pairs());
    write_bytes("pairs.tap", tap);
    ASSERT_EQ(put_on_blank("a.mgt", {"pairs.tap"}).status, 0);
    Outcome r = tarnwick({"get", "a.mgt", "*", "--tap", "back.tap"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(difference(read_file("back.tap"), text_of(tap)), "");
    // To standard output, the same bytes.
    Outcome out = tarnwick({"get", "a.mgt", "*", "--tap", "-"});
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(difference(out.out, text_of(tap)), "");
    // The patterns choose, the disk's order stays.
    const std::vector<Pair> pairs = standard_pairs();
    // The patterns are given as "game*" before "loader", yet the tape expected has pair 0 before
    // pair 4. No pattern order can change the tape.
    Outcome two = tarnwick({"get", "a.mgt", "game*", "loader", "--tap", "two.tap"});
    EXPECT_EQ(two.status, 0);
    EXPECT_EQ(difference(read_file("two.tap"), text_of(tap_of_pairs({pairs[0], pairs[4]}))), "");
}

// Checks the tapes against programs that share no code with this one: zmakebas makes the input,
// tzxlist and listbasic read the output. The round trip above could not show an error made alike
// in reading and writing.
TEST_F(TapeCommands, TheFieldsToolsReadTheTapeGetWritesAndZmakebasProgramsComeBackWhole)
{
    if (!have("zmakebas") || !have("tzxlist") || !have("listbasic"))
        GTEST_SKIP() << "zmakebas or fuse-emulator-utils is not installed";
    write_file("p.bas", "10 PRINT \"HI\"\n20 GO TO 10\n");
    write_file("q.bas", "10 REM nothing\n");
    ASSERT_TRUE(shell("zmakebas -a 20 -n hello -o hello.tap p.bas && zmakebas -r -o p.raw p.bas"));
    ASSERT_TRUE(shell("zmakebas -n quiet -o quiet.tap q.bas"));
    // A program with variables, both arrays and a SCREEN$ beside them.
    const std::vector<Pair> pairs = standard_pairs();
    // The line is 4 + 9 = 13 bytes and the variable a takes 6 more, 19 in all. The header below
    // gives 13 as the program's length, from which tzxlist works out its "includes variable
    // length: 6".
    const Bytes with_vars = {0x00, 0x0A, 0x09, 0x00, 0xF5, '"', 'T', 'A', 'R', 'N', '"', ';', 0x0D,
                             0x61, 0x00, 0x00, 0x05, 0x00, 0x00}; // 10 PRINT "TARN"; and a = 5
    write_bytes("more.tap", tap_of_pairs({{0, "tarn      ", 10, 13, with_vars}, pairs[2], pairs[3], pairs[5]}));

    ASSERT_EQ(put_on_blank("a.mgt", {"hello.tap", "quiet.tap", "more.tap"}).status, 0);
    const std::string raw = read_file("p.raw");
    // The length of quiet is worked out from its tape: the file less two length words of 2 bytes,
    // the header block of 19 and the flag and checksum around the data. No -a was given for it, so
    // its auto-start shows as "-".
    EXPECT_EQ(tarnwick({"ls", "a.mgt", "hello", "quiet"}).out,
              "  1  hello       basic          1  autorun 20  length " + std::to_string(raw.size()) +
                  "\n  2  quiet       basic          1  autorun -  length " +
                  std::to_string(read_file("quiet.tap").size() - 2 * 2 - 19 - 2) + "\n" "770 free Kbytes\n");
    // Its program bytes exactly: the tape given back is zmakebas's own.
    ASSERT_EQ(tarnwick({"get", "a.mgt", "hello", "--tap", "hello2.tap"}).status, 0);
    EXPECT_EQ(difference(read_file("hello2.tap"), read_file("hello.tap")), "");
    // The program bytes begin at offset 24: a length word of 2, the header block of 19, the second
    // length word of 2 and the data block's flag.
    EXPECT_EQ(read_file("hello2.tap").substr(2 + 19 + 2 + 1, raw.size()), raw);

    ASSERT_EQ(tarnwick({"get", "a.mgt", "*", "--tap", "all.tap"}).status, 0);
    const ToolRun list = run_tool("tzxlist '" + path("all.tap") + "'");
    const std::string &listed = list.output;
    EXPECT_TRUE(list.ok) << listed;
    size_t passes = 0;
    // Moving on by one from each hit counts every occurrence once; find gives npos after the last.
    for (size_t at = listed.find("(PASS)"); at != std::string::npos; at = listed.find("(PASS)", at + 1))
        ++passes;
    // Six files are on the tape, hello, quiet, tarn and three of the standard pairs, with a header
    // and a data block each: 12 checksums to pass.
    EXPECT_EQ(passes, 12u) << listed;
    EXPECT_EQ(listed.find("FAIL"), std::string::npos) << listed;
    // The newline straight after quiet's name is part of the check: with an auto-start line,
    // "LINE" and a number would stand there.
    for (const char *line : {"Program: \"hello     \" LINE 20", "Program: \"quiet     \"\n",
                             "Program: \"tarn      \" LINE 10", "Length: 19, includes variable length: 6",
                             "Number Array: \"numbers   \"", "Character Array: \"words     \"",
                             "SCREEN$  16384, 6912"})
        EXPECT_NE(listed.find(line), std::string::npos) << line;
    // listbasic lists the first program on a tape: each one alone.
    for (const auto &[name, listing] :
         {std::pair<std::string, std::string>{"hello", "   10 PRINT \"HI\"\n   20 GO TO 10\n"},
          {"quiet", "   10 REM nothing\n"},
          {"tarn", "   10 PRINT \"TARN\";\n"}}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(tarnwick({"get", "a.mgt", name, "--tap", name + ".out.tap"}).status, 0);
        const ToolRun basic = run_tool("listbasic '" + path(name + ".out.tap") + "'");
        EXPECT_TRUE(basic.ok) << basic.output;
        // The variables after tarn's line must not appear as program text, which they would if the
        // header's program length were lost on the way over the disk.
        EXPECT_EQ(basic.output, listing);
    }
}

// Mixes three kinds of data block with a tone. Headers pair with the data after them whatever the
// block kind; data without a header become code files.
TEST_F(TapeCommands, ATzxGivesItsRomBlocksAndSkipsTheTone)
{
    const Bytes code = pattern(300, 8), turbo_code = pattern(500, 9), loose = pattern(100, 10);
    // The tone is counted although it gives no file: the standard pair is blocks 1 and 2, the tone
    // 3, the turbo pair 4 and 5. The two pure data blocks are therefore 6 and 7 in the messages
    // and in the names made from them.
    Tzx tzx;
    tzx.standard(header_block(3, "standard  ", 300, 40000, 32768))
        .standard(rom_block(0xFF, code))
        .tone(2168, 3223)
        .turbo(header_block(3, "turbo     ", 500, 50000, 32768))
        .turbo(rom_block(0xFF, turbo_code))
        .pure_data(rom_block(0xFF, loose))
        .pure_data(rom_block(0x42, pattern(10, 11)));
    write_bytes("mixed.TZX", tzx.bytes);
    Outcome r = put_on_blank("a.mgt", {"mixed.TZX"});
    // Blocks without a header and the skipped tone are told, but they do not make the command
    // fail; a block that is damaged does, as the next test shows.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tarnwick: a.mgt: mixed.TZX: block 6 has no header: copied as code 'mixed.6'\n"
                     "tarnwick: a.mgt: mixed.TZX: block 7 has flag 66: copied as code 'mixed.7'\n"
                     "tarnwick: a.mgt: mixed.TZX: 1 block a ROM loader cannot read skipped\n");
    // A block without a header has no start address to give, so 32768 stands in. The lengths, 100
    // and 10, leave out flag and checksum.
    EXPECT_EQ(tarnwick({"ls", "a.mgt"}).out, "  1  standard    code           1  start 40000  length 300\n"
                                             "  2  turbo       code           1  start 50000  length 500\n"
                                             "  3  mixed.6     code           1  start 32768  length 100\n"
                                             "  4  mixed.7     code           1  start 32768  length 10\n" "778 free Kbytes\n");
    // The bytes of each block, as a tape gives them back.
    Outcome back = tarnwick({"get", "a.mgt", "*", "--tap", "-"});
    // The loose blocks come back with headers made from their entries. Flag 0x42, told as 66, is
    // not stored with the file, so the expected pair holds just the ten data bytes.
    EXPECT_EQ(difference(back.out, text_of(tap_of_pairs({{3, "standard  ", 40000, 32768, code},
                                                         {3, "turbo     ", 50000, 32768, turbo_code},
                                                         {3, "mixed.6   ", 32768, 32768, loose},
                                                         {3, "mixed.7   ", 32768, 32768, pattern(10, 11)}}))),
              "");
}

// Each damaged tape: the block told by the tape's name and number, the
// other blocks copied, and the disk sector for sector the one the tape
// without the bad block gives.
TEST_F(TapeCommands, DamagedBlocksAreToldAndWriteNothing)
{
    const std::vector<Bytes> good = blocks_of(small_pairs());
    // Takes indexes from 0, not the block numbers of the messages: without({2, 3}) leaves out
    // blocks 3 and 4, the header and data of "code".
    auto without = [&](std::vector<size_t> gone) {
        std::vector<Bytes> kept;
        for (size_t i = 0; i < good.size(); ++i)
            if (std::find(gone.begin(), gone.end(), i) == gone.end())
                kept.push_back(good[i]);
        return tap_of(kept);
    };
    std::vector<Bytes> data_checksum = good, length = good, no_data = good;
    // Index 0 is the flag, so this turns one bit in the seventh data byte of "code" and leaves the
    // checksum behind it as it was.
    data_checksum[3][7] ^= 0x10;
    // The header claims 301 bytes for a block of 300. It is built anew rather than patched, so its
    // own checksum does not get in first.
    length[2] = header_block(3, "code      ", 301, 32768, 32768);
    // With the data of "code" gone, the header of "more" follows the header of "code". The block
    // told is then the lone header, 3, and not 4.
    no_data.erase(no_data.begin() + 3);
    Bytes cut = tap_of(good);
    // The last block is the 20 bytes of "more" with flag and checksum, so losing ten bytes cuts
    // into that block alone. Its header is intact but has nothing to describe, hence without({4,
    // 5}).
    cut.resize(cut.size() - 10);
    const struct {
        const char *what;
        Bytes tape;
        std::string says;
        Bytes same_as;
    } cases[] = {
        {"data checksum", tap_of(data_checksum), "block 4 has a wrong checksum: not copied\n", without({2, 3})},
        {"length", tap_of(length), "block 4 disagrees with its header's length: not copied\n", without({2, 3})},
        {"no data", tap_of(no_data), "block 3 is a header without data: not copied\n", without({2, 3})},
        {"cut short", cut, "block 6 cannot be read: not copied\n", without({4, 5})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes("game.tap", c.tape);
        write_bytes("ref.tap", c.same_as);
        Outcome r = put_on_blank("x.mgt", {"game.tap"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        // The whole text is compared, so one message stands for the pair: the header dropped along
        // with its data is not told a second time.
        EXPECT_EQ(r.err, "tarnwick: x.mgt: game.tap: " + c.says);
        ASSERT_EQ(put_on_blank("ref.mgt", {"ref.tap"}).status, 0);
        // Equality with the reference shows that a dropped file leaves no gap: "more" gets the
        // entry and sector that "code" would have had.
        EXPECT_EQ(difference(read_file("x.mgt"), read_file("ref.mgt")), "");
        EXPECT_EQ(tarnwick({"check", "x.mgt"}).status, 0);
    }
    // A header with a wrong checksum is not copied: its data block comes
    // without one.
    std::vector<Bytes> checksum = good;
    // The last byte of a block is its checksum, so the header's contents are right but the block
    // fails. The data after it are whole and are kept, but as code at 32768: type, name and
    // auto-start line were in the header.
    checksum[0].back() ^= 1;
    write_bytes("game.tap", tap_of(checksum));
    Outcome header = put_on_blank("x.mgt", {"game.tap"});
    EXPECT_EQ(header.status, 1);
    EXPECT_EQ(header.err, "tarnwick: x.mgt: game.tap: block 1 has a wrong checksum: not copied\n"
                          "tarnwick: x.mgt: game.tap: block 2 has no header: copied as code 'game.2'\n");
    EXPECT_EQ(tarnwick({"ls", "x.mgt"}).out, "  1  game.2      code           1  start 32768  length 45\n"
                                             "  2  code        code           1  start 32768  length 300\n"
                                             "  3  more        code           1  start 40000  length 20\n" "778 free Kbytes\n");
    // Not a tape at all: nothing copied, nothing written.
    write_file("junk.tzx", "this is no tape");
    Outcome junk = put_on_blank("x.mgt", {"junk.tzx"});
    EXPECT_EQ(junk.status, 1);
    EXPECT_EQ(junk.err, "tarnwick: x.mgt: junk.tzx: block 1 cannot be read: not copied\n");
    // Even a failed put must not touch the image when there is nothing to store.
    EXPECT_EQ(difference(read_file("x.mgt"), read_file("blank.mgt")), "");
}

// The names a tape gives follow the rules of every put: one on the disk
// is kept unless --force, one taken earlier in the same run gives the file
// a distinct name (told), and one with a wildcard is refused.
TEST_F(TapeCommands, NameClashesAreTreatedAsForAnyPut)
{
    std::vector<Pair> pairs = small_pairs();
    write_bytes("game.tap", tap_of_pairs(pairs));
    // The third pair reuses the name of the first. Files are told by their data block: the first
    // is block 2, the third block 6.
    write_bytes("twice.tap", tap_of_pairs({pairs[0], pairs[1], {3, "loader    ", 0, 32768, pattern(30, 9)}}));
    write_bytes("cased.tap", tap_of_pairs({pairs[0], pairs[1], {3, "LOADER    ", 0, 32768, pattern(30, 9)}}));
    write_bytes("star.tap", tap_of_pairs({{3, "lo*der    ", 0, 32768, pattern(30, 9)}, pairs[2]}));
    write_bytes("ref.tap", tap_of_pairs({pairs[0], pairs[1]}));
    write_bytes("more.tap", tap_of_pairs({pairs[2]}));
    write_file("loader", "a PC file");

    ASSERT_EQ(put_on_blank("ref.mgt", {"ref.tap"}).status, 0);
    // The disk does not tell names apart by case.
    for (const std::string tape : {"twice", "cased"})
        for (const char *force : {"", "--force"}) {
            SCOPED_TRACE(tape + " " + force);
            std::vector<std::string> args{tape + ".tap"};
            if (*force)
                args.push_back(force);
            Outcome r = put_on_blank("x.mgt", args);
            EXPECT_EQ(r.status, 0);
            // The new name is built on the clashing file's own letters, so "LOADER" becomes
            // "LOADER~2" even though the file it clashes with is "loader".
            const std::string name = tape == "twice" ? "loader" : "LOADER";
            EXPECT_EQ(r.err, "tarnwick: x.mgt: " + tape + ".tap: block 6: its +D name '" + name +
                                 "' is that of block 2: stored as '" + name + "~2'\n");
            EXPECT_EQ(tarnwick({"ls", "x.mgt"}).out, "  1  loader      basic          1  autorun 10  length 45\n"
                                                     "  2  code        code           1  start 32768  length 300\n"
                                                     "  3  " + name + "~2    code           1  start 0  length 30\n"
                                                     "778 free Kbytes\n");
        }
    // Names are remembered across the tapes of one command. The second "loader" of twice.tap finds
    // "loader~2" already taken by the first and becomes "loader~3", while the message still points
    // to the holder of the plain name.
    Outcome other = put_on_blank("x.mgt", {"ref.tap", "twice.tap", "--force"});
    EXPECT_EQ(other.status, 0);
    EXPECT_EQ(other.err,
              "tarnwick: x.mgt: twice.tap: block 2: its +D name 'loader' is that of ref.tap block 2: stored as 'loader~2'\n"
              "tarnwick: x.mgt: twice.tap: block 4: its +D name 'code' is that of ref.tap block 4: stored as 'code~2'\n"
              "tarnwick: x.mgt: twice.tap: block 6: its +D name 'loader' is that of ref.tap block 2: stored as 'loader~3'\n");
    // Whichever comes first keeps the plain name, tape or PC file. A PC file is told by its name
    // alone, a tape's file by tape and block.
    Outcome file_first = put_on_blank("x.mgt", {"loader", "game.tap"});
    EXPECT_EQ(file_first.status, 0);
    EXPECT_EQ(file_first.err,
              "tarnwick: x.mgt: game.tap: block 2: its +D name 'loader' is that of loader: stored as 'loader~2'\n");
    Outcome tape_first = put_on_blank("x.mgt", {"game.tap", "loader"});
    EXPECT_EQ(tape_first.status, 0);
    EXPECT_EQ(tape_first.err,
              "tarnwick: x.mgt: loader: its +D name 'loader' is that of game.tap block 2: stored as 'loader~2'\n");

    Outcome star = put_on_blank("x.mgt", {"star.tap"});
    EXPECT_EQ(star.status, 1);
    EXPECT_EQ(star.err, "tarnwick: x.mgt: star.tap: block 2: its +D name 'lo*der' would stand for other names: not copied\n");
    ASSERT_EQ(put_on_blank("more.mgt", {"more.tap"}).status, 0);
    // The refused file takes neither entry nor sector, so the disk equals one made from "more"
    // alone.
    EXPECT_EQ(difference(read_file("x.mgt"), read_file("more.mgt")), "");

    // Files already on the disk: kept without --force, replaced with it.
    copy("ref.mgt", "x.mgt");
    // Of the tape's three files two are on the disk already; these are told and make the status 1,
    // but "more" is still stored, just where a put of both tapes on a blank disk has it.
    Outcome kept = tarnwick({"put", "x.mgt", "game.tap"});
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.err, "tarnwick: x.mgt: game.tap: loader: a file of that name is on the disk (--force replaces it)\n"
                        "tarnwick: x.mgt: game.tap: code: a file of that name is on the disk (--force replaces it)\n");
    copy("blank.mgt", "all.mgt");
    ASSERT_EQ(tarnwick({"put", "all.mgt", "ref.tap", "more.tap"}).status, 0);
    EXPECT_EQ(difference(read_file("x.mgt"), read_file("all.mgt")), "");
    Outcome forced = tarnwick({"put", "x.mgt", "game.tap", "--force"});
    EXPECT_EQ(forced.status, 0);
    EXPECT_EQ(forced.err, "");
    // The replaced files are back in entries 1 and 2 and the free space is that of three files, so
    // the old sectors were given back.
    EXPECT_EQ(tarnwick({"ls", "x.mgt"}).out, "  1  loader      basic          1  autorun 10  length 45\n"
                                             "  2  code        code           1  start 32768  length 300\n"
                                             "  3  more        code           1  start 40000  length 20\n" "778 free Kbytes\n");

    Outcome named = put_on_blank("x.mgt", {"game.tap", "--name", "other"});
    EXPECT_EQ(named.status, 1);
    // A tape can hold several files, so one --name cannot serve it; the whole tape is refused and
    // the disk stays blank.
    EXPECT_EQ(named.err, "tarnwick: x.mgt: game.tap: a tape names its own files (--name cannot)\n");
    EXPECT_EQ(difference(read_file("x.mgt"), read_file("blank.mgt")), "");
}

TEST_F(TapeCommands, GetTapRefusesWhatATapeCannotHoldAndWritesTheRest)
{
    auto disk = sample_disk();
    DiskBuilder b{*disk};
    // This builder starts its own count and does not know what sample_disk filled. Its files take
    // 1 + 2 + 2 + 2 + 1 + 1 = 9 sectors, and starting at 20 keeps clear of them.
    b.next_bit = 20;
    b.add_file(8, KIND_SNAP48, "snap48", pattern(49152, 1));
    // The most a .TAP block holds beside its flag and checksum, and a
    // byte more.
    b.add_opentype(9, "big", pattern(65534, 2));
    b.add_opentype(10, "edge", pattern(65533, 3));
    b.add_file(11, KIND_SCREEN, "scr", pattern(6921, 4));
    // A code file whose data open with a BASIC header.
    uint8_t *e = b.add_code(12, "odd", pattern(100, 5));
    // Changes the type in the file's own header, at the start of its first sector, and leaves the
    // directory entry saying code. The two now disagree, which is what get has to notice.
    disk->sector_data(e[entry::FIRST_TRACK], e[entry::FIRST_SECTOR])[header::TYPE] = 0;
    write_image("a.mgt", *disk);

    Outcome r = tarnwick({"get", "a.mgt", "*", "--tap", "out.tap"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // The refusals come in disk order. The erased "old" is not among them: "*" does not match it.
    EXPECT_EQ(r.err, "tarnwick: a.mgt: snap48: a snapshot cannot go on a tape\n"
                     "tarnwick: a.mgt: big: longer than the 65533 bytes a .TAP block holds: it cannot go on a tape\n"
                     "tarnwick: a.mgt: scr: a screen file cannot go on a tape\n"
                     "tarnwick: a.mgt: odd: its file header disagrees with its type or length: it cannot go on a tape\n");
    // The others, as they go alone.
    Outcome rest = tarnwick({"get", "a.mgt", "hello", "game", "notes", "Scores", "Hello2", "edge", "--tap", "rest.tap"});
    EXPECT_EQ(rest.status, 0);
    EXPECT_EQ(rest.err, "");
    EXPECT_EQ(difference(read_file("out.tap"), read_file("rest.tap")), "");
    // ... and come back as the files they were.
    ASSERT_EQ(put_on_blank("b.mgt", {"out.tap"}).status, 0);
    // An opentype file has no type of its own on a tape, so "notes" and "edge" return as code at
    // 32768. The sectors add up to 136, or 68 of the 780 Kbytes, which leaves 712.
    EXPECT_EQ(tarnwick({"ls", "b.mgt"}).out, "  1  hello       basic          1  autorun 10  length 10\n"
                                             "  2  game        code           2  start 32768  length 1000\n"
                                             "  3  notes       code           2  start 32768  length 700\n"
                                             "  4  Scores      numbers        1  length 26\n"
                                             "  5  Hello2      basic          1  autorun -  length 6\n"
                                             "  6  edge        code         129  start 32768  length 65533\n" "712 free Kbytes\n");

    // Nothing a tape can hold: no tape.
    Outcome none = tarnwick({"get", "a.mgt", "snap48", "--tap", "none.tap"});
    EXPECT_EQ(none.status, 1);
    EXPECT_FALSE(exists("none.tap"));
    // An existing file is kept unless --force.
    write_file("mine.tap", "mine");
    Outcome kept = tarnwick({"get", "a.mgt", "game", "--tap", "mine.tap"});
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.err, "tarnwick: a.mgt: mine.tap: the file exists (--force replaces it)\n");
    EXPECT_EQ(read_file("mine.tap"), "mine");
    EXPECT_EQ(tarnwick({"get", "a.mgt", "game", "--tap", "mine.tap", "--force"}).status, 0);
    // Length word, header block, length word and the 1000 bytes of "game" with flag and checksum:
    // 1025 bytes, so the old four are gone.
    EXPECT_EQ(read_file("mine.tap").size(), 2u + 19 + 2 + 1002);
    // A pattern that matches nothing fails; the tape of the others is written.
    Outcome missing = tarnwick({"get", "a.mgt", "game", "zz*", "--tap", "m.tap"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "tarnwick: a.mgt: zz*: no such file\n");
    EXPECT_TRUE(exists("m.tap"));
    // A file that cannot be read to its end: no tape at all.
    MemoryDiskette broken;
    two_files(broken, KIND_BASIC);
    // Ends a file's chain of sectors before its length is reached. This differs from the refusals
    // above: the tape is given up, where a file that merely cannot go on one is left out.
    set_link(broken, {5, 1}, {0, 0});
    write_image("x.mgt", broken);
    Outcome cut = tarnwick({"get", "x.mgt", "*", "--tap", "x.tap"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.err, "tarnwick: x.mgt: the file's sector chain ends early\n");
    // The full list also shows that neither none.tap nor x.tap was left behind, not even in part
    // or under a temporary name.
    EXPECT_EQ(names(), (std::vector<std::string>{"a.mgt", "b.mgt", "blank.mgt", "m.tap", "mine.tap", "out.tap",
                                                 "rest.tap", "x.mgt"}));

    for (const std::vector<std::string> &args : {std::vector<std::string>{"get", "a.mgt", "*", "--tap", "t.tap", "-d", "."},
                                                 {"get", "a.mgt", "*", "--tap", "t.tap", "--as", "raw"}}) {
        Outcome u = tarnwick(args);
        // Options that do not go together are wrong usage, status 2; a file that cannot be fetched
        // gives 1.
        EXPECT_EQ(u.status, 2);
        EXPECT_EQ(u.err, "tarnwick: get: --tap writes all the files as one tape: -d and --as are not for it "
                         "(tarnwick get --help)\n");
    }
}

TEST_F(TapeCommands, PngsOfScreensAndSnapshotsShowTheirPixelsAndLsMarksThem)
{
    // Two different screens, so that a picture taken from the wrong bank cannot pass for the right
    // one.
    const Bytes shown = test_screen(7), other = test_screen(8);
    MemoryDiskette disk;
    DiskBuilder b{disk};
    b.add_code(1, "SCREEN", shown, 16384);
    // A 48K image starts with the screen; a 128K one shows bank 7 when its
    // port byte says so, bank 5 otherwise.
    Bytes snap48 = pattern(snapshot_image::SIZE_48K, 1);
    std::copy(shown.begin(), shown.end(), snap48.begin());
    b.add_file(2, KIND_SNAP48, "snap48", snap48);
    Bytes snap128 = pattern(snapshot_image::SIZE_128K, 2);
    snap128[snapshot_image::PORT] = snapshot_image::SHADOW_SCREEN;
    // Bank 5 gets one screen and bank 7 the other. The port byte alone decides between them, so
    // "shadow" has to show the first and "normal", with that byte cleared, the second.
    std::copy(other.begin(), other.end(), snap128.begin() + snapshot_image::BANKS + 5 * snapshot_image::BANK);
    std::copy(shown.begin(), shown.end(), snap128.begin() + snapshot_image::BANKS + 7 * snapshot_image::BANK);
    b.add_file(3, KIND_SNAP128, "shadow", snap128);
    snap128[snapshot_image::PORT] = 0;
    b.add_file(4, KIND_SNAP128, "normal", snap128);
    // A +D screen: its header (also in the entry), then the screen.
    Bytes plus_d{3, 0x00, 0x1B, 0x00, 0x40, 0, 0, 0, 0};
    plus_d.insert(plus_d.end(), shown.begin(), shown.end());
    std::memcpy(b.add_file(5, KIND_SCREEN, "plusd", plus_d) + entry::HEADER, plus_d.data(), header::SIZE);
    // Starts where a screen does but is a byte too long, so the address alone must not make it
    // one.
    b.add_code(6, "notscreen", pattern(6913, 3), 16384);
    b.add_basic(7, "prog", Bytes{0x00, 0x0A, 0x02, 0x00, 0xFD, 0x0D});
    write_image("a.mgt", disk);
    mkdir(path("out").c_str(), 0755);

    for (const char *file : {"SCREEN", "snap48", "shadow", "plusd"}) {
        SCOPED_TRACE(file);
        Outcome r = tarnwick({"get", "a.mgt", file, "--as", "png", "-d", "out"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        // The four files differ in kind and in where the screen lies, but each was given the same
        // one, so one set of pixels serves for all four.
        EXPECT_TRUE(picture(std::string("out/") + file + ".png") == expected_pixels(shown));
    }
    Outcome normal = tarnwick({"get", "a.mgt", "normal", "--as", "png", "-d", "-"});
    EXPECT_EQ(normal.status, 0);
    EXPECT_TRUE(decoded(bytes_of(normal.out)) == expected_pixels(other));

    Outcome refused = tarnwick({"get", "a.mgt", "notscreen", "prog", "--as", "png", "-d", "out"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "tarnwick: a.mgt: notscreen: no screen to get as png (a code file of 6912 bytes, a "
                           "screen file or a 48K or 128K snapshot has one)\n"
                           "tarnwick: a.mgt: prog: a basic file cannot be got as png\n");
    // The refused files leave no empty .png behind, and "normal" is missing because it went to
    // standard output.
    EXPECT_EQ(names_in("out"), (std::vector<std::string>{"SCREEN.png", "plusd.png", "shadow.png", "snap48.png"}));
    Outcome kept = tarnwick({"get", "a.mgt", "SCREEN", "--as", "png", "-d", "out"});
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.err, "tarnwick: a.mgt: SCREEN: out/SCREEN.png: the file exists (--force replaces it)\n");

    // The mark follows the same rule as get --as png: the five files drawn above have it, the two
    // refused do not.
    EXPECT_EQ(tarnwick({"ls", "-l", "a.mgt"}).out,
              "  1  SCREEN      code          14  start 16384  length 6912  [png]\n"
              "  2  snap48      snap48        97  [png]\n"
              "  3  shadow      snap128      258  [png]\n"
              "  4  normal      snap128      258  [png]\n"
              "  5  plusd       screen        14  [png]\n"
              "  6  notscreen   code          14  start 16384  length 6913\n"
              "  7  prog        basic          1  autorun -  length 6\n"
              "452 free Kbytes\n");
    // Without -l the line for the same file has no mark.
    EXPECT_EQ(tarnwick({"ls", "a.mgt", "SCREEN"}).out, "  1  SCREEN      code          14  start 16384  length 6912\n" "452 free Kbytes\n");
}

} // namespace
