// Tape files and +D files: standard pairs read into files and written
// back byte for byte, the field's tools reading what is written, TZX
// blocks a ROM loader can and cannot read, damaged tapes block by block,
// and the files a tape cannot hold.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/tape.h"
#include "tape_builders.h"

namespace {

// A scratch directory for the tools, removed at the end.
class ScratchDir {
public:
    // mkdtemp replaces the six X's in place, so the template has to be a writable array and not a
    // pointer to a string literal.
    ScratchDir()
    {
        char tmpl[] = "/tmp/tarnwick-tape-XXXXXX";
        path_ = mkdtemp(tmpl) ? tmpl : "";
    }
    // A failing ASSERT leaves its test by returning, so this still runs and takes the directory
    // with everything in it.
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void write_file(const std::string &path, const Bytes &bytes)
{
    // The stream is a temporary that closes at the end of this statement, so the bytes are on file
    // before a tool is started on them.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}
Bytes read_file(const std::string &path)
{
    // The stream buffer iterators hand over raw bytes, white space included, where formatted reads
    // would skip it. A file that does not open gives an empty vector, which the comparisons in the
    // tests then show as a difference.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

bool tool_available(const char *tool)
{
    // The shell's own lookup decides, and its exit status is 0 only when it finds the name. Tests
    // call this before anything else and skip themselves when a tool is not installed.
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A tool's standard output, and whether it ended with 0.
struct ToolRun {
    std::string output;
    // False until pclose has reported, so a command that could not be started counts as failed.
    bool ok = false;
};
ToolRun run_tool(const std::string &cmd)
{
    ToolRun r;
    // Standard error is joined to the output, so that a failed check that prints the output also
    // shows the tool's own complaint.
    FILE *p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    // Reads until the pipe is at its end, before pclose waits for the tool. Appending by count
    // keeps zero bytes that a C string would stop at.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.output.append(buf, n);
    // pclose gives the wait status, which is 0 only for a normal exit with code 0; an end by a
    // signal counts as a failure too.
    r.ok = pclose(p) == 0;
    return r;
}

size_t count_of(const std::string &s, const std::string &what)
{
    size_t n = 0;
    // The search moves on by one character, not by the length of the match, so overlapping matches
    // count: "aa" is found twice in "aaa". The strings counted here cannot overlap themselves.
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

TEST(TapeRead, StandardPairsBecomeFilesOfTheirTypes)
{
    const auto pairs = standard_pairs();
    const TapeContents got = read_tape(tap_of_pairs(pairs), TapeKind::Tap, "pairs");
    // This has to stop the test when it fails, because the loop below indexes the items by the
    // number of pairs.
    ASSERT_EQ(got.items.size(), pairs.size());
    EXPECT_EQ(got.skipped, 0u);
    for (size_t i = 0; i < pairs.size(); ++i) {
        SCOPED_TRACE(pairs[i].name);
        const TapeItem &it = got.items[i];
        EXPECT_EQ(it.event, TapeEvent::File);
        // Blocks are numbered from 1 and each pair takes two: pair 0 has its header in block 1 and
        // its data in block 2, pair 1 in blocks 3 and 4.
        EXPECT_EQ(it.header_block, 2 * i + 1);
        EXPECT_EQ(it.block, 2 * i + 2);
        ASSERT_TRUE(it.file);
        const DiskFile &f = *it.file;
        // Disk types are one above tape types: a program is 0 on tape and 1 on disk, code is 3 on
        // tape and 4 on disk.
        EXPECT_EQ(f.type, pairs[i].type + 1);
        EXPECT_EQ(f.name, name_of(pairs[i].name));
        const auto h = file_header(f);
        ASSERT_TRUE(h);
        EXPECT_EQ(h->type_code, pairs[i].type);
        EXPECT_EQ(h->length, pairs[i].body.size());
        EXPECT_EQ(body_of(f), pairs[i].body);
        // The two tape parameters land in different header fields for each type. For a program
        // they cross over: the first is the line to start at and the second the length without
        // variables, while for the others the first is the start.
        switch (pairs[i].type) {
        case 0: // program: PROG, the length without variables, the line
            EXPECT_EQ(h->start, 23755);
            EXPECT_EQ(h->prog_len, pairs[i].param2);
            EXPECT_EQ(h->auto_run, pairs[i].param1);
            break;
        case 3: // code: its start; the rest as code files are written
            EXPECT_EQ(h->start, pairs[i].param1);
            EXPECT_EQ(h->prog_len, 0);
            EXPECT_EQ(h->auto_run, 0);
            break;
        default: // arrays: both parameters, the name in the first
            EXPECT_EQ(h->start, pairs[i].param1);
            EXPECT_EQ(h->prog_len, pairs[i].param2);
            break;
        }
    }
}

// libspectrum is opened only when a tape is read: a library that is not
// there, or one that is no libspectrum, reads no block and says why in the
// loader's words; the library the program was built against still reads.
TEST(TapeRead, ALibspectrumThatCannotBeOpenedReadsNothingAndSaysWhy)
{
    const Bytes tap = tap_of_pairs(standard_pairs());
    // Each case fails at another step: the first when the library is opened, the second when a
    // function is looked up in it. reason_names is the text the reported reason must contain.
    const struct {
        const char *library;
        const char *reason_names;
    } cases[] = {
        {"libtarnwick-no-such-library.so.8", "libtarnwick-no-such-library.so.8"},
        {"libc.so.6", "libspectrum_init"}, // opens, but holds none of its functions
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.library);
        const TapeContents got = read_tape(tap, TapeKind::Tap, "pairs", c.library);
        EXPECT_TRUE(got.items.empty());
        EXPECT_EQ(got.skipped, 0u);
        EXPECT_NE(got.unreadable.find(c.reason_names), std::string::npos) << got.unreadable;
    }
    // Reading again with the default library, after two failures in the same process, shows that a
    // failed opening is not remembered.
    const TapeContents built = read_tape(tap, TapeKind::Tap, "pairs");
    EXPECT_EQ(built.unreadable, "");
    EXPECT_EQ(built.items.size(), standard_pairs().size());
}

TEST(TapeRead, TapeToFilesToTapeGivesTheSameBytes)
{
    const Bytes tap = tap_of_pairs(standard_pairs());
    std::vector<DiskFile> files;
    // The loop runs over a data member of the returned temporary, which keeps the whole result
    // alive until the loop ends. The file is taken unchecked, since each standard pair gives one.
    for (auto &it : read_tape(tap, TapeKind::Tap, "pairs").items)
        files.push_back(*it.file);
    const TapWritten back = write_tap(files);
    EXPECT_TRUE(back.refused.empty());
    // Comparing all bytes at once also covers the order of the files, the block lengths, the flags
    // and the checksums.
    EXPECT_EQ(back.bytes, tap);
}

TEST(TapeWrite, TheFieldsToolsReadWhatIsWritten)
{
    if (!tool_available("tzxlist") || !tool_available("listbasic"))
        GTEST_SKIP() << "fuse-emulator-utils is not installed";
    ScratchDir dir;
    // A program of two lines with variables after it, and every other
    // kind of file a tape holds.
    const Bytes program = {0x00, 0x0A, 0x09, 0x00, 0xF5, '"', 'T', 'A', 'R', 'N', '"', ';', 0x0D,
                           0x00, 0x14, 0x03, 0x00, 0xEC, '1', 0x0D};
    Bytes with_vars = program;
    // The letter is followed by the five-byte form of a small whole number. These 6 bytes make the
    // body 26 long while the header's program length stays 20, and that difference is the variable
    // length the listing must show.
    const Bytes variable_a = {0x61, 0x00, 0x00, 0x05, 0x00, 0x00}; // a = 5
    with_vars.insert(with_vars.end(), variable_a.begin(), variable_a.end());
    std::vector<DiskFile> files;
    files.push_back(make_file(KIND_BASIC, name_of("tarn      "),
                              {0, 0, BASIC_START, static_cast<uint16_t>(program.size()), 10}, with_vars));
    // The letter the listing shows comes from the low five bits of the parameter's high byte: 0xC1
    // gives 1, so A, and 0xC3 in the next array gives 3, so C.
    files.push_back(make_file(KIND_NUMBER_ARRAY, name_of("numbers   "), {0, 0, 0xC181, 0x8000, 0}, pattern(26, 3)));
    files.push_back(make_file(KIND_STRING_ARRAY, name_of("words     "), {0, 0, 0xC300, 0x8000, 0}, pattern(40, 4)));
    // Start 16384 and length 6912 are exactly the Spectrum's display memory, which is why the
    // listing says SCREEN$ for an ordinary code file.
    files.push_back(make_file(KIND_CODE, name_of("screen    "), {0, 0, 16384, 0, 0}, pattern(6912, 6)));
    // This kind has no header of its own in its data, so the tape header has to be made up: the
    // listing below expects CODE at 32768 with all 300 bytes as the body.
    files.push_back({KIND_OPENTYPE, name_of("open      "), pattern(300, 7)});
    const TapWritten tap = write_tap(files);
    ASSERT_TRUE(tap.refused.empty());
    write_file(dir.file("out.tap"), tap.bytes);

    const ToolRun list = run_tool("tzxlist '" + dir.file("out.tap") + "'");
    EXPECT_TRUE(list.ok) << list.output;
    // Every file becomes a header block and a data block, each with its own checksum, so five
    // files must give ten passes.
    EXPECT_EQ(count_of(list.output, "(PASS)"), 2 * files.size()) << list.output;
    EXPECT_EQ(count_of(list.output, "FAIL"), 0u) << list.output;
    for (const char *line : {"Program: \"tarn      \" LINE 10", "Length: 26, includes variable length: 6",
                             "Number Array: \"numbers   \" DATA A()", "Character Array: \"words     \" DATA C$()",
                             "Bytes: \"screen    \" SCREEN$  16384, 6912", "Bytes: \"open      \" CODE  32768, 300"})
        EXPECT_NE(list.output.find(line), std::string::npos) << line << "\n" << list.output;

    const ToolRun basic = run_tool("listbasic '" + dir.file("out.tap") + "'");
    EXPECT_TRUE(basic.ok) << basic.output;
    // The whole output is compared, so variables listed as if they were program lines would fail
    // here.
    EXPECT_EQ(basic.output, "   10 PRINT \"TARN\";\n   20 GO TO 1\n");
}

TEST(TapeRead, AZmakebasProgramKeepsItsLineAndItsBytes)
{
    if (!tool_available("zmakebas"))
        GTEST_SKIP() << "zmakebas is not installed";
    ScratchDir dir;
    write_file(dir.file("p.bas"), {'1', '0', ' ', 'P', 'R', 'I', 'N', 'T', ' ', '"', 'H', 'I', '"', '\n',
                                   '2', '0', ' ', 'G', 'O', 'T', 'O', ' ', '1', '0', '\n'});
    // Both rounds use the same file names, so the second overwrites what the first left. Each run
    // is asserted, or a failed one would leave the earlier files to be read.
    for (const bool auto_start : {true, false}) {
        SCOPED_TRACE(auto_start ? "LINE 20" : "no auto-start");
        const std::string line = auto_start ? " -a 20" : "";
        ASSERT_TRUE(run_tool("zmakebas" + line + " -n hello -o '" + dir.file("p.tap") + "' '" + dir.file("p.bas") + "'").ok);
        // The raw form is the program without tape blocks, so it serves as an independent
        // reference for the body read from the tape.
        ASSERT_TRUE(run_tool("zmakebas -r -o '" + dir.file("p.raw") + "' '" + dir.file("p.bas") + "'").ok);
        const Bytes raw = read_file(dir.file("p.raw"));
        const TapeContents got = read_tape(read_file(dir.file("p.tap")), TapeKind::Tap, "p");
        ASSERT_EQ(got.items.size(), 1u);
        ASSERT_TRUE(got.items[0].file);
        const DiskFile &f = *got.items[0].file;
        EXPECT_EQ(f.type, KIND_BASIC);
        EXPECT_EQ(f.name, name_of("hello     "));
        EXPECT_EQ(body_of(f), raw);
        const auto h = file_header(f);
        EXPECT_EQ(h->length, raw.size());
        // zmakebas writes no variables, so the program length and the whole length are the same.
        EXPECT_EQ(h->prog_len, raw.size());
        // Line numbers end at 9999, and a larger value in this field means that the program does
        // not start by itself. The test asks only for that and not for one particular value.
        if (auto_start)
            EXPECT_EQ(h->auto_run, 20);
        else
            EXPECT_GT(h->auto_run, 9999);
    }
}

TEST(TapeRead, TzxBlocksThatCarryBytesAreTakenAndSignalsSkipped)
{
    const Bytes code = pattern(300, 8), turbo_code = pattern(500, 9), loose = pattern(100, 10);
    Tzx tzx;
    // Numbers count every block, also those that give nothing: the text is 1, the standard pair 2
    // and 3, the tone 4, the pulses 5, the turbo pair 6 and 7, and the pure data 8 to 10, with the
    // recording as 11. The text is neither an item nor counted as skipped.
    tzx.text("made by a test")
        .standard(header_block(3, "standard  ", 300, 40000, 32768))
        .standard(rom_block(0xFF, code))
        .tone(2168, 3223)
        .pulses({667, 735})
        .turbo(header_block(3, "turbo     ", 500, 50000, 32768))
        .turbo(rom_block(0xFF, turbo_code))
        .pure_data(rom_block(0xFF, loose))
        .pure_data(rom_block(0xFF, pattern(20, 11)), 6)
        .pure_data(rom_block(0xFF, pattern(65536, 14)))
        .direct_recording(pattern(64, 12));
    const TapeContents got = read_tape(tzx.bytes, TapeKind::Tzx, "mixed");
    // The tone, the pulses, 6 bits in a last byte, more bytes than a
    // header can give, the recording.
    EXPECT_EQ(got.skipped, 5u);
    ASSERT_EQ(got.items.size(), 3u);

    EXPECT_EQ(got.items[0].event, TapeEvent::File);
    EXPECT_EQ(got.items[0].header_block, 2u);
    EXPECT_EQ(got.items[0].block, 3u);
    EXPECT_EQ(got.items[0].file->name, name_of("standard  "));
    EXPECT_EQ(file_header(*got.items[0].file)->start, 40000);
    EXPECT_EQ(body_of(*got.items[0].file), code);

    EXPECT_EQ(got.items[1].event, TapeEvent::File);
    EXPECT_EQ(got.items[1].header_block, 6u);
    EXPECT_EQ(got.items[1].block, 7u);
    EXPECT_EQ(got.items[1].file->name, name_of("turbo     "));
    EXPECT_EQ(body_of(*got.items[1].file), turbo_code);

    // The turbo header was used up by block 7, so block 8 has no header waiting. It becomes a code
    // file with a default start and a name made from the tape's name and the block number.
    EXPECT_EQ(got.items[2].event, TapeEvent::Headerless);
    EXPECT_EQ(got.items[2].block, 8u);
    EXPECT_EQ(got.items[2].file->type, KIND_CODE);
    EXPECT_EQ(got.items[2].file->name, name_of("mixed.8   "));
    EXPECT_EQ(file_header(*got.items[2].file)->start, DEFAULT_CODE_START);
    EXPECT_EQ(body_of(*got.items[2].file), loose);
}

TEST(TapeRead, AHeaderTakesItsDataAcrossASplitPilot)
{
    // A header on a standard block, its data after a pilot tone and sync
    // pulses of their own as a pure data block.
    const Bytes data = pattern(64, 13);
    Tzx tzx;
    tzx.standard(header_block(3, "split     ", 64, 30000, 32768)).tone(2168, 3223).pulses({667, 735}).pure_data(
        rom_block(0xFF, data));
    const TapeContents got = read_tape(tzx.bytes, TapeKind::Tzx, "split");
    // The tone and the pulses are blocks 2 and 3. They count as skipped but do not end the wait of
    // the header in block 1, which still gets its data from block 4.
    EXPECT_EQ(got.skipped, 2u);
    ASSERT_EQ(got.items.size(), 1u);
    EXPECT_EQ(got.items[0].event, TapeEvent::File);
    EXPECT_EQ(got.items[0].block, 4u);
    EXPECT_EQ(body_of(*got.items[0].file), data);
}

// What read_tape makes of a block: its event, block numbers and flag,
// and whether a file came of it.
struct Outcome {
    TapeEvent event;
    // A header_block of 0 means that no header belongs to the event, which is unambiguous as
    // blocks count from 1. A header left without data is itself the block: the first of a tape is
    // given as block 1, header 0.
    unsigned block, header_block;
    bool file;
};
// EXPECT_EQ on two vectors of outcomes compares them element by element through this.
bool operator==(const Outcome &a, const Outcome &b)
{
    return a.event == b.event && a.block == b.block && a.header_block == b.header_block && a.file == b.file;
}
// GoogleTest finds this by the type's namespace and prints with it; otherwise a failed comparison
// would show only the raw bytes of the struct.
std::ostream &operator<<(std::ostream &os, const Outcome &o)
{
    return os << "{event " << static_cast<int>(o.event) << ", block " << o.block << ", header " << o.header_block
              << (o.file ? ", file}" : ", no file}");
}

// A gzip file holding these bytes in one stored deflate block.
Bytes gzip_of(const Bytes &content)
{
    // CRC-32 as gzip has it, lowest bit first: it starts with all bits set and is inverted at the
    // end. The file has to be valid gzip, or the test could not tell a file left packed from a
    // broken one.
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : content) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320u : 0);
    }
    crc ^= 0xFFFFFFFFu;
    // The ten-byte gzip header is followed by the byte that opens a deflate block marked as both
    // last and stored. The block's length and its complement come next, so the content stays
    // readable as it is.
    Bytes g = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3, 0x01};
    add16(g, static_cast<unsigned>(content.size()));
    add16(g, static_cast<unsigned>(~content.size() & 0xFFFF));
    g.insert(g.end(), content.begin(), content.end());
    add16(g, crc & 0xFFFF);
    add16(g, crc >> 16);
    // The size field has 32 bits and its upper half is written as 0. That, like the 16-bit length
    // of the stored block, limits the content to 65535 bytes.
    add16(g, static_cast<unsigned>(content.size()));
    add16(g, 0);
    return g;
}

struct DamageCase {
    const char *what;
    TapeKind kind;
    Bytes tape;
    std::vector<Outcome> expected;
};

Bytes wrong_checksum(Bytes block)
{
    // The last byte of a ROM block is the XOR of the ones before it, so one flipped bit is sure to
    // make it wrong. The block must not be empty.
    block.back() ^= 0x01;
    return block;
}
// The block without its last `drop` bytes (erase, not resize: a resize
// that may grow draws a false overflow warning from the optimiser).
Bytes cut(Bytes b, size_t drop)
{
    // The smaller of the two sizes is taken so that the erase cannot begin before the start:
    // dropping 20 bytes from a block of 5 leaves it empty.
    b.erase(b.end() - static_cast<std::ptrdiff_t>(std::min(drop, b.size())), b.end());
    return b;
}

// A tzx of two blocks with `length` bytes of damage at its end: a turbo
// block that announces more data than the file holds.
Bytes damaged_tail(const Bytes &head, const Bytes &data, size_t length)
{
    Tzx good;
    good.standard(head).standard(data);
    Bytes b = good.bytes;
    // The damage is measured from here, so the length includes the block's ID byte and its 18
    // bytes of fields, not only the data.
    const size_t start = b.size();
    b.push_back(0x11);
    for (unsigned v : {2168u, 667u, 735u, 855u, 1710u, 3223u})
        add16(b, v);
    b.push_back(8);
    add16(b, 1000);
    // The announced length is 16777215 bytes, far beyond the end of the file, while all fields
    // before it are complete.
    add24(b, 0xFFFFFF);
    // The length must be at least 19, or this would cut into the fields just written instead of
    // adding filler after them.
    b.resize(start + length, 0xA5);
    return b;
}

std::vector<DamageCase> damage_cases()
{
    const Bytes a_head = header_block(3, "first     ", 100, 30000, 32768), a_data = rom_block(0xFF, pattern(100, 20));
    const Bytes b_head = header_block(0, "second    ", 50, 10, 50), b_data = rom_block(0xFF, pattern(50, 21));
    // The third body is 3000 bytes long so that a cut of 1000 falls inside it. Its header is still
    // whole, which is why the damaged block 4 is given with header 3.
    const Bytes c_head = header_block(3, "third     ", 3000, 40000, 32768), c_data = rom_block(0xFF, pattern(3000, 22));
    // The outcome of the first pair at the start of a tape, shared by the cases where the damage
    // comes after it.
    const Outcome a{TapeEvent::File, 2, 1, true};
    Tzx tzx;
    tzx.standard(a_head).standard(a_data).standard(c_head).standard(c_data);
    // A header block in a tap takes 2 length bytes and 19 of its own, 21 in all. Cutting 20
    // therefore leaves one byte, half a length field, and block 3 is damaged with no header known.
    // In the last two cases the damage is 1 + 18 + 65535 + 2 = 65556 bytes long, then 65557.
    return {
        {"a tap cut short in a data block", TapeKind::Tap, cut(tap_of({a_head, a_data, c_head, c_data}), 1000),
         {a, {TapeEvent::Damaged, 4, 3, false}}},
        {"a tap cut short in a block's length", TapeKind::Tap, cut(tap_of({a_head, a_data, b_head}), 20),
         {a, {TapeEvent::Damaged, 3, 0, false}}},
        {"a tzx cut short", TapeKind::Tzx, cut(tzx.bytes, 1000), {a, {TapeEvent::Damaged, 4, 3, false}}},
        {"not a tzx at all", TapeKind::Tzx, tap_of({a_head, a_data}), {{TapeEvent::Damaged, 1, 0, false}}},
        {"a data block's checksum", TapeKind::Tap, tap_of({b_head, wrong_checksum(b_data), a_head, a_data}),
         {{TapeEvent::BadChecksum, 2, 1, false}, {TapeEvent::File, 4, 3, true}}},
        {"a header's checksum: its data come without it", TapeKind::Tap,
         tap_of({wrong_checksum(a_head), a_data, b_head, b_data}),
         {{TapeEvent::BadChecksum, 1, 0, false}, {TapeEvent::Headerless, 2, 0, true}, {TapeEvent::File, 4, 3, true}}},
        {"a header longer than its data", TapeKind::Tap,
         tap_of({header_block(3, "first     ", 101, 30000, 32768), a_data, b_head, b_data}),
         {{TapeEvent::LengthMismatch, 2, 1, false}, {TapeEvent::File, 4, 3, true}}},
        {"a header shorter than its data", TapeKind::Tap,
         tap_of({a_head, a_data, header_block(0, "second    ", 49, 10, 50), b_data}),
         {a, {TapeEvent::LengthMismatch, 4, 3, false}}},
        {"a header followed by a header, and one at the end", TapeKind::Tap, tap_of({b_head, a_head, a_data, c_head}),
         {{TapeEvent::HeaderWithoutData, 1, 0, false}, {TapeEvent::File, 3, 2, true},
          {TapeEvent::HeaderWithoutData, 4, 0, false}}},
        {"blocks of other flags, and a flag-0 block that is no header", TapeKind::Tap,
         tap_of({rom_block(0x42, pattern(10, 23)), rom_block(0x00, pattern(30, 24)), a_head, a_data}),
         {{TapeEvent::OtherFlag, 1, 0, true}, {TapeEvent::OtherFlag, 2, 0, true}, {TapeEvent::File, 4, 3, true}}},
        {"blocks too short for a flag and a checksum", TapeKind::Tap, tap_of({{}, {0x00}, a_head, a_data}),
         {{TapeEvent::BadChecksum, 1, 0, false}, {TapeEvent::BadChecksum, 2, 0, false}, {TapeEvent::File, 4, 3, true}}},
        {"a compressed file is not unpacked", TapeKind::Tap, gzip_of(tap_of({a_head, a_data})),
         {{TapeEvent::Damaged, 1, 0, false}}},
        {"an empty tap", TapeKind::Tap, {}, {}},
        // A refused tape is cut back from its end for as long as one whole
        // block of the longest kind a loader reads (a turbo block of
        // 0xFFFF bytes, its flag and checksum): damage as long as that
        // still gives the blocks before it, one byte more does not.
        {"a tzx damaged as far back as the scan goes", TapeKind::Tzx, damaged_tail(a_head, a_data, 1 + 0x12 + 0xFFFF + 2),
         {a, {TapeEvent::Damaged, 3, 0, false}}},
        {"a tzx damaged one byte further back", TapeKind::Tzx, damaged_tail(a_head, a_data, 1 + 0x12 + 0xFFFF + 2 + 1),
         {{TapeEvent::Damaged, 1, 0, false}}},
    };
}

TEST(TapeRead, DamagedBlocksAreNamedAndTheOthersStillGiven)
{
    for (const auto &c : damage_cases()) {
        SCOPED_TRACE(c.what);
        const TapeContents got = read_tape(c.tape, c.kind, "damaged");
        // Outcomes are gathered first and compared as one list, so a missing, additional or
        // misplaced event fails the case as well as a wrong one.
        std::vector<Outcome> outcomes;
        for (const auto &it : got.items) {
            outcomes.push_back({it.event, it.block, it.header_block, it.file.has_value()});
            if (it.file) {
                // Whatever event a file came with, the header at the front of its data must give
                // the length of the body that follows it.
                EXPECT_EQ(file_header(*it.file)->length + header::SIZE, it.file->data.size());
            }
        }
        EXPECT_EQ(outcomes, c.expected);
    }
}

TEST(TapeRead, BlocksWithoutAHeaderAreNamedAfterTheTapeAndTheBlock)
{
    std::vector<Bytes> blocks;
    // Twelve blocks take the numbers into two digits, and only the last has a flag other than
    // 0xFF. The loop counter is also the seed, so each body differs and can be traced to its
    // block.
    for (int i = 0; i < 12; ++i)
        blocks.push_back(rom_block(i == 11 ? 0x07 : 0xFF, pattern(5, static_cast<uint32_t>(i))));
    const TapeContents got = read_tape(tap_of(blocks), TapeKind::Tap, "averylongname");
    ASSERT_EQ(got.items.size(), 12u);
    // A name has ten characters and the number is kept whole, so the tape's name gives way: eight
    // letters before ".1", seven before ".10".
    EXPECT_EQ(got.items[0].file->name, name_of("averylon.1"));
    EXPECT_EQ(got.items[9].file->name, name_of("averylo.10"));
    EXPECT_EQ(got.items[11].event, TapeEvent::OtherFlag);
    EXPECT_EQ(got.items[11].flag, 0x07);
    EXPECT_EQ(got.items[11].file->name, name_of("averylo.12"));
    EXPECT_EQ(body_of(*got.items[11].file), pattern(5, 11)); // flag and checksum dropped
    // With an empty tape name only the point and the number remain, filled up with spaces to ten.
    EXPECT_EQ(read_tape(tap_of({blocks[0]}), TapeKind::Tap, "").items[0].file->name, name_of(".1        "));
}

TEST(TapeWrite, FilesATapeCannotHoldAreRefusedAndTheOthersWritten)
{
    const DiskFile code = make_file(KIND_CODE, name_of("code      "), {0, 0, 40000, 0, 0}, pattern(100, 30));
    DiskFile wrong_type = code;
    // Only the type in the header changes; the file's own type is still code, and the two have to
    // agree.
    wrong_type.data[header::TYPE] = 0; // a BASIC header in a code file
    DiskFile wrong_length = code;
    // The header still announces 100 bytes where 99 are left.
    wrong_length.data.pop_back();
    // A .TAP block's length field counts flag and checksum too: 65533
    // bytes of data at most, whatever the type.
    const DiskFile open_small{KIND_OPENTYPE, name_of("open      "), pattern(65533, 31)};
    const DiskFile code_big = make_file(KIND_CODE, name_of("code big  "), {0, 0, 0, 0, 0}, pattern(65534, 37));
    // Its data are still those of the good code file, so the type alone is the reason for the
    // refusal.
    DiskFile screen_type = code;
    screen_type.type = KIND_SCREEN;
    const std::vector<DiskFile> files = {
        code,
        {KIND_SNAP48, name_of("snap48    "), pattern(49152, 32)},
        {KIND_SNAP128, name_of("snap128   "), pattern(131073, 33)},
        {KIND_OPENTYPE, name_of("open big  "), pattern(65536, 34)},
        screen_type,
        {KIND_MICRODRIVE, name_of("mdrv      "), pattern(10, 35)},
        {KIND_CODE, name_of("short     "), pattern(8, 36)},
        wrong_type,
        wrong_length,
        open_small,
        code_big,
    };
    const TapWritten got = write_tap(files);
    // The indexes are positions in the list of files, in its order; 0 and 9 are absent because
    // those are written. Both snapshots are refused as snapshots, although the 128K one is also
    // too long, so the type is judged before the length.
    const std::vector<std::pair<size_t, TapeRefusal>> expected = {
        {1, TapeRefusal::Snapshot},    {2, TapeRefusal::Snapshot},  {3, TapeRefusal::TooLong},
        {4, TapeRefusal::NotTapeType}, {5, TapeRefusal::NotTapeType}, {6, TapeRefusal::BadHeader},
        {7, TapeRefusal::BadHeader},   {8, TapeRefusal::BadHeader},   {10, TapeRefusal::TooLong},
    };
    std::vector<std::pair<size_t, TapeRefusal>> refused;
    for (const auto &r : got.refused)
        refused.push_back({r.index, r.reason});
    EXPECT_EQ(refused, expected);
    // The two accepted files follow each other with nothing left on the tape from the eight
    // refused between them. The second gets its made-up header, with 32768 for both parameters.
    EXPECT_EQ(got.bytes, tap_of({header_block(3, "code      ", 100, 40000, 32768), rom_block(0xFF, pattern(100, 30)),
                                 header_block(3, "open      ", 65533, 32768, 32768),
                                 rom_block(0xFF, pattern(65533, 31))}));
}

} // namespace
