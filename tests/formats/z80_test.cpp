// The .Z80 codec with no disk and no console: the run-length scheme's
// cases, every header and memory fault, the test's own files and
// snapconv's read back as their machines, and written files that read
// back (here and in snapdump) as the machine they were written from.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "formats/z80.h"
#include "memory_streams.h"
#include "support/snapshot_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The output area is sized with compressed_max before the call, because the packed length is not
// known until compress_bytes returns it; the vector is then cut to that length. The end argument
// decides whether the four marker bytes are part of the result.
Bytes compress(const Bytes &in, StreamEnd end = StreamEnd::Marker)
{
    Bytes out(compressed_max(static_cast<uint32_t>(in.size())));
    out.resize(compress_bytes(in.data(), static_cast<uint32_t>(in.size()), out.data(), end));
    return out;
}

// Appends the end marker 00 ED ED 00: a group with a count of 0, with a 00 in front that the
// decoder takes back. The argument is a copy, so the caller's expected bytes stay without it.
Bytes with_marker(Bytes b)
{
    b.insert(b.end(), {0x00, 0xED, 0xED, 0x00});
    return b;
}

// Holds the whole area, also when the block was refused. Bytes the decoder did not reach are still
// the zeros the area began with, so error.produced tells how much was decoded, not data.size().
struct Decoded {
    Z80Error error;
    Bytes data;
    size_t at; // where the block left the file
};

// Decodes `block_len` bytes of `file` into an area of exactly `final_len`
// bytes (a vector of that size, so a write past it is caught).
Decoded decode(const Bytes &file, uint32_t block_len, uint32_t final_len)
{
    Bytes area(final_len);
    size_t at = 0;
    // The position goes in by reference and comes back moved past the block, which is how a reader
    // finds the next one. The area brings its own size, and that size is the length the block has
    // to decode to.
    Z80Error e = decompress_block(file, at, block_len, area);
    return {e, area, at};
}

// The expected bytes are written without the end marker; the test adds it for the form that
// carries one.
struct Case {
    const char *what;
    Bytes in, out;
};

class CompressCases : public ::testing::TestWithParam<Case> {};

// Packs every input in both forms, so a change that lets the marker alter the bytes before it
// fails here.
TEST_P(CompressCases, GiveTheBlockTheSchemeDescribes)
{
    const Case &c = GetParam();
    EXPECT_EQ(compress(c.in), with_marker(c.out)) << c.what;
    // A version 2 or 3 block: the same bytes, and nothing after them.
    EXPECT_EQ(compress(c.in, StreamEnd::Length), c.out) << c.what;
}

// Two ordinary bytes, neither ED nor 00, so that they have no special part in the scheme.
const uint8_t X = 0x41, Y = 0x42;

// A group is ED ED count byte and costs 4 bytes, so an ordinary run becomes one from 5 bytes on,
// but ED already from 2, since a literal ED ED would read as the start of a group. For the same
// reason the byte after a single ED goes out as it is: ED and six 00 give ED 00 and then a run of
// 5. A run straight after the ED would put three ED in a row, and the decoder would start its
// group one byte early. Test names use the index because the descriptions hold spaces.
INSTANTIATE_TEST_SUITE_P(
    Scheme, CompressCases,
    ::testing::Values(Case{"five equal bytes", {X, X, X, X, X}, {0xED, 0xED, 5, X}},
                      Case{"four equal bytes", {X, X, X, X}, {X, X, X, X}},
                      Case{"ED ED", {0xED, 0xED}, {0xED, 0xED, 2, 0xED}},
                      Case{"ED ED ED", {0xED, 0xED, 0xED}, {0xED, 0xED, 2, 0xED, 0xED}},
                      Case{"ED ED ED ED: two pairs",
                           {0xED, 0xED, 0xED, 0xED},
                           {0xED, 0xED, 2, 0xED, 0xED, 0xED, 2, 0xED}},
                      Case{"ED and six 00", {0xED, 0, 0, 0, 0, 0, 0}, {0xED, 0, 0xED, 0xED, 5, 0}},
                      Case{"ED and two 00", {0xED, 0, 0}, {0xED, 0, 0}},
                      Case{"single ED then a byte", {0xED, X}, {0xED, X}},
                      Case{"ends in X X Y", {Y, X, X, Y}, {Y, X, X, Y}},
                      Case{"ends in a single ED", {X, 0xED}, {X, 0xED}},
                      Case{"one byte", {X}, {X}},
                      Case{"nothing", {}, {}}),
    [](const auto &test_param) { return "case" + std::to_string(test_param.index); });

// The count is one byte, so 300 splits into 255 and 45. Of 259 bytes, 4 remain after the first
// group, and those are below the run length of 5 and stay literal.
TEST(Compress, RunsStopAt255AndGoOn)
{
    Bytes in(300, X);
    EXPECT_EQ(compress(in), with_marker({0xED, 0xED, 255, X, 0xED, 0xED, 45, X}));
    Bytes in2(259, X);
    EXPECT_EQ(compress(in2), with_marker({0xED, 0xED, 255, X, X, X, X, X}));
}

// 16384 is 64 * 255 + 64, which makes 65 groups of 4 bytes, or 260, and the marker brings it to
// 264.
TEST(Compress, BankOfZerosTakes264Bytes)
{
    Bytes out = compress(Bytes(16384, 0));
    ASSERT_EQ(out.size(), 264u);
    for (int k = 0; k < 64; ++k)
        EXPECT_EQ(Bytes(out.begin() + 4 * k, out.begin() + 4 * k + 4), (Bytes{0xED, 0xED, 0xFF, 0})) << k;
    // The last group starts at 64 * 4 = 256 and has the count 0x40 for the 64 bytes left over; the
    // marker follows at 260.
    EXPECT_EQ(Bytes(out.begin() + 256, out.end()), (Bytes{0xED, 0xED, 0x40, 0, 0, 0xED, 0xED, 0}));
}

// ED bytes taken two at a time, as in the case of four, double in size: 8192 groups of 4 bytes are
// 32768, and the marker makes 32772. Equality with compressed_max shows that the bound is both
// enough and not larger than needed.
TEST(Compress, WorstCaseFillsTheWholeArea)
{
    Bytes in(16384, 0xED);
    Bytes out = compress(in);
    EXPECT_EQ(out.size(), compressed_max(16384));
    Decoded d = decode(out, static_cast<uint32_t>(out.size()), 16384);
    EXPECT_FALSE(d.error);
    EXPECT_EQ(d.data, in);
}

TEST(Compress, NeverWritesTwoEdAfterALiteralEdAndNeverACountOfZero)
{
    Bytes in = sample_memory(49152, 7);
    Bytes out = compress(in);
    // The last four bytes are the end marker, whose count of 0 is meant, so it is no part of the
    // data walked below.
    out.resize(out.size() - 4);
    // Walks in the decoder's own steps: 4 for a group, 2 for a literal ED with the byte it takes
    // along, 1 for anything else. Out of step the checks would misfire: in ED ED 02 ED ED ED 02 ED
    // the value that ends the first group stands right before another ED. The bound keeps a whole
    // group inside the data.
    for (size_t k = 0; k + 3 < out.size();) {
        if (out[k] == 0xED && out[k + 1] == 0xED) {
            EXPECT_NE(out[k + 2], 0) << k;
            k += 4;
        } else if (out[k] == 0xED) {
            EXPECT_NE(out[k + 1], 0xED) << k;
            k += 2;
        } else {
            ++k;
        }
    }
}

TEST(Compress, RoundTripsAwkwardMemory)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        // Odd seeds give the 49152 bytes of a 48K machine's memory, even ones the 16384 of a
        // single page.
        Bytes in = sample_memory(seed % 2 ? 49152 : 16384, seed);
        Bytes out = compress(in);
        Decoded d = decode(out, static_cast<uint32_t>(out.size()), static_cast<uint32_t>(in.size()));
        EXPECT_FALSE(d.error) << seed << " " << d.error.produced;
        EXPECT_EQ(d.data, in) << seed;
        // The decoder must also have consumed the marker, although the area was already full when
        // it came to it.
        EXPECT_EQ(d.at, out.size()) << seed;
    }
}

TEST(Decompress, StopsAtTheEndMarkerAndDropsItsFirstZero)
{
    // Data ending in 00 before the marker: that 00 is data. What follows
    // the marker is left for the next block.
    Bytes file = {X, 0, 0, 0xED, 0xED, 0, 0x99, 0x99};
    // The area holds 2 bytes, yet 41 00 00 counts 3 before the marker takes one back. The decoder
    // therefore may not refuse at the moment the count passes the area by one, nor may it store
    // that byte. The block length covers the whole file, so it is the marker that ends the block,
    // at offset 6.
    Decoded d = decode(file, static_cast<uint32_t>(file.size()), 2);
    EXPECT_FALSE(d.error) << d.error.produced;
    EXPECT_EQ(d.data, (Bytes{X, 0}));
    EXPECT_EQ(d.at, 6u);
}

// A single ED is data, and so is the byte behind it, even when that byte is 00 as in the second
// pair here.
TEST(Decompress, EdFollowedByAnotherByteIsTwoLiterals)
{
    Bytes file = {0xED, X, 0xED, 0};
    Decoded d = decode(file, 4, 4);
    EXPECT_FALSE(d.error);
    EXPECT_EQ(d.data, (Bytes{0xED, X, 0xED, 0}));
}

// There is no byte after this ED within the block, so the decoder has to settle it without looking
// further.
TEST(Decompress, EdThatEndsTheBlockIsALiteral)
{
    Bytes file = {X, 0xED};
    Decoded d = decode(file, 2, 2);
    EXPECT_FALSE(d.error);
    EXPECT_EQ(d.data, (Bytes{X, 0xED}));
}

// The length is 4 while the file has 6 bytes: AA and BB belong to whatever follows, and the
// position must stop at 4.
TEST(Decompress, BlockWithoutMarkerEndsWithItsLength)
{
    Bytes file = {0xED, 0xED, 10, X, 0xAA, 0xBB};
    Decoded d = decode(file, 4, 10);
    EXPECT_FALSE(d.error);
    EXPECT_EQ(d.data, Bytes(10, X));
    EXPECT_EQ(d.at, 4u);
}

// block_len is what the block claims and may exceed the bytes in the file; that difference is what
// separates EndOfFile from CorruptData in the cases below.
struct BadCase {
    const char *what;
    Bytes file;
    uint32_t block_len, final_len;
    Z80Fault fault;
    uint32_t produced;
};

class DecompressRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(DecompressRefuses, WithTheReasonAndNoWritePastTheArea)
{
    const BadCase &c = GetParam();
    Decoded d = decode(c.file, c.block_len, c.final_len);
    EXPECT_EQ(d.error.fault, c.fault) << c.what;
    EXPECT_EQ(d.error.produced, c.produced) << c.what;
}

// With CorruptData the count includes what did not fit: one literal and a run of 200 give 201 for
// an area of 100, the run being counted whole. In the cut group the block length of 3 leaves the
// count byte 5 outside, so just the first literal counts. EndOfFile reports 0 even where some
// bytes were there, as with two bytes of a block of 10.
INSTANTIATE_TEST_SUITE_P(
    Damaged, DecompressRefuses,
    ::testing::Values(BadCase{"one byte short", {0xED, 0xED, 9, X}, 4, 10, Z80Fault::CorruptData, 9},
                      BadCase{"run past the area", {X, 0xED, 0xED, 200, X}, 5, 100, Z80Fault::CorruptData, 201},
                      BadCase{"literal past the area", {X, X, X}, 3, 2, Z80Fault::CorruptData, 3},
                      BadCase{"pair past the area", {X, 0xED, X}, 3, 2, Z80Fault::CorruptData, 3},
                      BadCase{"group cut by the block end", {X, 0xED, 0xED, 5}, 3, 6, Z80Fault::CorruptData, 1},
                      BadCase{"file ends in the block", {X, X}, 10, 12, Z80Fault::EndOfFile, 0},
                      BadCase{"file ends in a group", {0xED, 0xED, 5}, 4, 5, Z80Fault::EndOfFile, 0},
                      BadCase{"empty file", {}, 4, 5, Z80Fault::EndOfFile, 0},
                      BadCase{"16383 bytes", {0xED, 0xED, 255, 0}, 4, 16384, Z80Fault::CorruptData, 255}),
    [](const auto &test_param) { return "case" + std::to_string(test_param.index); });

// The page packs with the marker, whose leading 00 first brings the count to 16384, exactly the
// wanted size. The length may be judged only after that byte is taken back, or this page would
// pass as complete.
TEST(Decompress, PageOf16383BytesIsRefusedShowingTheCount)
{
    Bytes page(16383, 1);
    Bytes file = compress(page);
    Decoded d = decode(file, static_cast<uint32_t>(file.size()), 16384);
    EXPECT_EQ(d.error.fault, Z80Fault::CorruptData);
    EXPECT_EQ(d.error.produced, 16383u);
}

// The header a fixture file of the machine holds (version 1: as z80_v1
// writes it; 2 and 3: as z80_v23 does).
Z80Header header_of(const Machine &m, uint8_t version, bool compressed)
{
    Z80Header h;
    // Filled by position, so this order has to match the order of the fields in the header's
    // register struct.
    h.regs = {m.bc, m.de, m.hl, m.bc_alt, m.de_alt, m.hl_alt, m.ix, m.iy, m.a_alt, m.f_alt, m.i};
    h.a = m.a;
    h.f = m.f;
    h.pc = m.pc;
    h.sp = m.sp;
    // R is stored in two parts: the low 7 bits here and the top bit as bit 0 of the flags, with
    // the border in the bits from 1 up and 0x20 for compressed data. R 0x85 with border 2,
    // compressed, gives r 0x05 and flags 0x01 + 0x04 + 0x20 = 0x25.
    h.r = m.r & 0x7F;
    h.flags = static_cast<uint8_t>((m.r >> 7) | m.border << 1 | (compressed ? 0x20 : 0));
    h.iff1 = h.iff2 = m.iff;
    h.im = m.im();
    h.version = version;
    // For version 1 these fields keep the defaults of Z80Header, and the comparison expects the
    // reader to leave them so.
    if (version > 1) {
        // The number for a 128K depends on the version: 3 in version 2, 4 in version 3, where 3 is
        // refused as another machine.
        h.hw_mode = m.is_128 ? (version == 2 ? 3 : 4) : 0;
        h.port = m.port;
        h.is_128 = m.is_128;
    }
    return h;
}

struct Read {
    Z80Error error;
    Z80Header header;
    Bytes memory;
};

// Runs the two steps in the order they need: the header says whether the machine is a 128K, and
// that sets the size of the memory to be filled. When the header is refused, memory stays empty.
Read read(const Bytes &file)
{
    Read r;
    r.error = read_z80_header(file, r.header);
    if (r.error)
        return r;
    r.memory.resize(z80_memory_len(r.header.is_128));
    r.error = read_z80_memory(file, r.header, r.memory);
    return r;
}

TEST(Z80Read, FilesOfEveryVersionGiveTheirMachines)
{
    Machine m48 = sample_machine(false, 1), m128 = sample_machine(true, 2);
    Machine old = m48;
    // Flags of 255 are read as 1, and bit 0 of that is the top bit of R, so the machine has to
    // have that bit set to match its file.
    old.r |= 0x80;
    Bytes old_file = z80_v1(old, false);
    old_file[12] = 0xFF; // an old file's flags of 255 stand for 1: not compressed
    struct {
        const char *what;
        Bytes file;
        const Machine &m;
        Z80Header header;
    } cases[] = {
        {"version 1, compressed", z80_v1(m48, true), m48, header_of(m48, 1, true)},
        {"version 1, raw", z80_v1(m48, false), m48, header_of(m48, 1, false)},
        {"version 1, flags 255", old_file, old,
         [&] {
             Z80Header h = header_of(old, 1, false);
             // The reader returns the flags byte as it stands in the file. Bit 0x20 is set in 0xFF
             // although the data is raw, so the memory reader cannot go by that bit alone.
             h.flags = 0xFF;
             return h;
         }()},
        {"version 2, 48K pages 8 4 5", z80_v23(m48, 2, {8, 4, 5}), m48, header_of(m48, 2, false)},
        {"version 3, 48K raw pages 5 8 4", z80_v23(m48, 3, {5, 8, 4}, true), m48, header_of(m48, 3, false)},
        {"version 2, 128K", z80_v23(m128, 2), m128, header_of(m128, 2, false)},
        {"version 2, 128K, blocks with the end marker", z80_v23(m128, 2, {}, false, true), m128,
         header_of(m128, 2, false)},
        {"version 3, 48K, blocks with the end marker", z80_v23(m48, 3, {8, 4, 5}, false, true), m48,
         header_of(m48, 3, false)},
        {"version 3 of 55 bytes, a +3", z80_v3_1ffd(m128, 7, 0x04), m128,
         [&] {
             Z80Header h = header_of(m128, 3, false);
             // header_of gives mode 4 for a 128K of version 3; this file names mode 7 and carries
             // the extra port byte, so both are set by hand.
             h.hw_mode = 7;
             h.port_1ffd = 0x04;
             return h;
         }()},
        {"version 3, 128K raw", z80_v23(m128, 3, {}, true), m128, header_of(m128, 3, false)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Read r = read(c.file);
        ASSERT_FALSE(r.error) << static_cast<int>(r.error.fault);
        EXPECT_EQ(r.header, c.header);
        // Compared inside EXPECT_TRUE so that a mismatch does not print the memory.
        EXPECT_TRUE(r.memory == c.m.ram);
    }
}

// Each way a file can fail, once: the fault, and the count it carries.
struct Malformed {
    const char *what;
    // A function, so that a file is built when its case runs and not while the table is set up.
    std::function<Bytes()> make;
    Z80Fault fault;
    uint32_t produced = 0;
};

Machine m48() { return sample_machine(false, 3); }
Machine m128() { return sample_machine(true, 4); }

// The cuts lie one byte inside a boundary: the main header has 30 bytes, its length word ends at
// 32, and additional headers of 54 and 55 bytes end at 86 and 87, so 29, 31, 85 and 86 are each
// one short.
const Malformed malformed_files[] = {
    {"empty file", [] { return Bytes(); }, Z80Fault::HeaderCut},
    {"main header cut", [] { return cut(z80_v1(m48(), true), 29); }, Z80Fault::HeaderCut},
    {"additional length cut", [] { return cut(z80_v23(m48(), 2), 31); }, Z80Fault::HeaderCut},
    {"additional header cut", [] { return cut(z80_v23(m48(), 3), 85); }, Z80Fault::HeaderCut},
    {"55-byte additional header cut", [] { return cut(z80_v3_1ffd(m128(), 7, 0), 86); }, Z80Fault::HeaderCut},
    {"additional length 56",
     [] {
         Bytes f = z80_v3_1ffd(m128(), 7, 0);
         f[30] = 56;
         return f;
     },
     Z80Fault::CannotHandle},
    {"55-byte header, last page cut",
     [] {
         Bytes f = z80_v3_1ffd(m128(), 13, 0, true);
         return cut(f, f.size() - 1);
     },
     Z80Fault::EndOfFile},
    {"additional length 30",
     [] {
         Bytes f = z80_v23(m48(), 2);
         f[30] = 30;
         return f;
     },
     Z80Fault::CannotHandle},
    {"additional length 23 + 256",
     [] {
         Bytes f = z80_v23(m48(), 2);
         // Sets the high byte of the length word: 23 + 256 = 279. A reader that looked at the low
         // byte alone would take the file for version 2.
         f[31] = 1;
         return f;
     },
     Z80Fault::CannotHandle},
    {"version 1 data of 10 bytes",
     [] {
         // Keeps the 30-byte header and gives it one run of 10 bytes as its whole memory. Version
         // 1 stores no block length, so compressed data that gives too little is corrupt with its
         // count, here 10, and 0 for the file with no memory at all; raw data that stops early is
         // EndOfFile.
         Bytes f = cut(z80_v1(m48(), true), 30);
         f.insert(f.end(), {0xED, 0xED, 10, X});
         return f;
     },
     Z80Fault::CorruptData, 10},
    {"version 1 raw data cut", [] { return cut(z80_v1(m48(), false), 40000); }, Z80Fault::EndOfFile},
    {"version 1 without memory", [] { return cut(z80_v1(m48(), true), 30); }, Z80Fault::CorruptData, 0},
    {"128K cut in a page",
     [] {
         Bytes f = z80_v23(m128(), 2);
         // Blocks are numbered from 0, so this cuts inside the data of the fifth one.
         return cut(f, z80_block_at(f, 4) + 100);
     },
     Z80Fault::EndOfFile},
    {"128K cut in a block head",
     [] {
         Bytes f = z80_v23(m128(), 2);
         // A block head is a length word and a page number; the cut keeps the length and loses the
         // page.
         return cut(f, z80_block_at(f, 2) + 2);
     },
     Z80Fault::EndOfFile},
    {"128K second page numbered 5",
     [] {
         Bytes f = z80_v23(m128(), 2);
         f[z80_block_at(f, 1) + 2] = 5;
         return f;
     },
     Z80Fault::CorruptPages},
    {"48K page repeated", [] { return z80_v23(m48(), 3, {4, 4, 5}); }, Z80Fault::CorruptPages},
    {"48K page unknown", [] { return z80_v23(m48(), 3, {4, 5, 0}); }, Z80Fault::CorruptPages},
    {"48K, two blocks", [] {
         Bytes f = z80_v23(m48(), 3);
         // Cuts exactly where the third block would begin: the file ends cleanly between blocks,
         // but a 48K machine needs three.
         return cut(f, z80_block_at(f, 2));
     },
     Z80Fault::EndOfFile},
    {"version 3 raw block cut",
     [] {
         Bytes f = z80_v23(m48(), 3, {4, 5, 8}, true);
         return cut(f, z80_block_at(f, 2) + 1000);
     },
     Z80Fault::EndOfFile},
    {"a version 2 block of 0xFFFF is compressed data",
     [] {
         // In version 3 a length of 0xFFFF marks 16384 raw bytes; in version 2 it is a plain
         // length of 65535. The data is that many 0x11, all literals, so decoding stops at the
         // first byte past the page, with a count of 16385. A reader using the version 3 rule
         // would take the page as good.
         Bytes f = z80_v23(m48(), 2, {8});
         f.resize(z80_block_at(f, 0));
         f.insert(f.end(), {0xFF, 0xFF, 8});
         f.resize(f.size() + 0xFFFF, 0x11);
         return f;
     },
     Z80Fault::CorruptData, 16385},
    {"block length 0",
     [] {
         Bytes f = z80_v23(m48(), 2);
         // The block keeps its page number and its data but claims no bytes, so it decodes to 0 of
         // 16384.
         put16(&f[z80_block_at(f, 1)], 0);
         return f;
     },
     Z80Fault::CorruptData, 0},
};

class Z80Malformed : public ::testing::TestWithParam<Malformed> {};

TEST_P(Z80Malformed, IsRefusedWithItsFault)
{
    const Malformed &c = GetParam();
    // Goes through both steps, so a case may fail in the header or in the memory and is judged the
    // same way.
    Read r = read(c.make());
    EXPECT_EQ(r.error.fault, c.fault) << c.what;
    EXPECT_EQ(r.error.produced, c.produced) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Files, Z80Malformed, ::testing::ValuesIn(malformed_files),
                         [](const auto &test_param) { return "case" + std::to_string(test_param.index); });

// Hardware modes of versions 2 and 3: refused, 48K or 128K.
TEST(Z80Read, HardwareModes)
{
    struct {
        uint8_t version, mode;
        Z80Fault fault;
        bool is_128;
    } cases[] = {
        {2, 0, Z80Fault::None, false},      {2, 1, Z80Fault::Interface1, false}, {2, 2, Z80Fault::Samram, false},
        {2, 3, Z80Fault::None, true},       {2, 4, Z80Fault::Interface1, false}, {2, 5, Z80Fault::None, true},
        {2, 6, Z80Fault::None, true},       {2, 7, Z80Fault::None, true},        {3, 0, Z80Fault::None, false},
        {3, 1, Z80Fault::Interface1, false}, {3, 2, Z80Fault::Samram, false},    {3, 3, Z80Fault::MgtRom, false},
        {3, 4, Z80Fault::None, true},       {3, 5, Z80Fault::Interface1, false}, {3, 6, Z80Fault::MgtRom, false},
        {3, 7, Z80Fault::None, true},       {3, 8, Z80Fault::None, true},        {3, 9, Z80Fault::None, true},
        {3, 12, Z80Fault::None, true},      {3, 13, Z80Fault::None, true},
    };
    for (const auto &c : cases) {
        Bytes f = z80_v23(m48(), c.version);
        // Offset 34 is the hardware mode. The fixture's pages need not suit the new mode, because
        // this test reads the header and never the memory.
        f[34] = c.mode;
        Z80Header h;
        Z80Error e = read_z80_header(f, h);
        EXPECT_EQ(e.fault, c.fault) << int(c.version) << " " << int(c.mode);
        // is_128 is compared only for accepted files; in the refused rows its value is a filler.
        if (!e) {
            EXPECT_EQ(h.is_128, c.is_128) << int(c.version) << " " << int(c.mode);
        }
    }
}

// The 55-byte header's port 0x1FFD: on a +2A/+3 (modes 7, 8, 12, 13) bit
// 0 turns on special paging, which a 128K snapshot cannot hold; its other
// bits (ROM, disk motor, printer) leave a plain 128K machine. Other
// machines have no such port.
TEST(Z80Read, Port1FFDOfThe55ByteHeader)
{
    // 0x1C has bits 2 to 4 set and bit 0 clear, so it passes. Modes 4, 9 and 0 pass with bit 0
    // set, since the port is not theirs, and modes 3 and 5 are refused for the mode itself.
    struct {
        uint8_t mode, port_1ffd;
        Z80Fault fault;
        bool is_128;
    } cases[] = {
        {7, 0x00, Z80Fault::None, true},           {7, 0x1C, Z80Fault::None, true},
        {7, 0x01, Z80Fault::SpecialPaging, false}, {8, 0x07, Z80Fault::SpecialPaging, false},
        {12, 0x05, Z80Fault::SpecialPaging, false}, {13, 0x01, Z80Fault::SpecialPaging, false},
        {8, 0x04, Z80Fault::None, true},           {12, 0x00, Z80Fault::None, true},
        {13, 0x0C, Z80Fault::None, true},          {4, 0x01, Z80Fault::None, true},
        {9, 0x01, Z80Fault::None, true},           {0, 0x01, Z80Fault::None, false},
        {3, 0x00, Z80Fault::MgtRom, false},        {5, 0x00, Z80Fault::Interface1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.port_1ffd));
        Z80Header h;
        Z80Error e = read_z80_header(z80_v3_1ffd(m128(), c.mode, c.port_1ffd), h);
        EXPECT_EQ(e.fault, c.fault);
        if (!e) {
            EXPECT_EQ(h.version, 3);
            // The byte is kept for every accepted file, also for machines that have no such port.
            EXPECT_EQ(h.port_1ffd, c.port_1ffd);
            EXPECT_EQ(h.is_128, c.is_128);
        }
    }
}

struct Written {
    WriteResult result;
    Bytes file;
    TestSink sink;
};

// The default piece of 509 bytes does not divide a bank: 32 pieces make 16288, and the next one
// reaches past the bank's end at 16384. The writer thus has to split what it reads at each bank.
Written write(const Z80Header &h, const Bytes &memory, size_t piece = 509)
{
    TestSource source(memory, piece);
    Written w{WriteResult::Done, {}, TestSink()};
    w.result = write_z80(h, source, w.sink);
    w.file = w.sink.bytes;
    return w;
}

TEST(Z80Write, VersionOneFor48KAndTwoFor128KReadBackAsWritten)
{
    for (bool is_128 : {false, true}) {
        SCOPED_TRACE(is_128);
        Machine m = sample_machine(is_128, 5);
        Z80Header h = header_of(m, 3, false);
        h.r = 0x85; // all 8 bits, as the export writes them
        // The caller's mode 4 and version 3 are not what the file may hold: the writer picks
        // version and mode itself from the machine, as the expected header below spells out.
        h.hw_mode = 4;
        Written w = write(h, m.ram);
        ASSERT_EQ(w.result, WriteResult::Done);
        Read r = read(w.file);
        ASSERT_FALSE(r.error) << static_cast<int>(r.error.fault);
        Z80Header expected = h;
        expected.version = is_128 ? 2 : 1;
        expected.flags |= z80::FLAG_COMPRESSED;
        expected.hw_mode = is_128 ? z80::HW_128K_V2 : 0;
        expected.port = is_128 ? m.port : 0;
        EXPECT_EQ(r.header, expected);
        EXPECT_TRUE(r.memory == m.ram);
        if (is_128) {
            // A PC word of 0 at offset 6 is what tells a reader that a longer header follows; the
            // real PC stands further on.
            EXPECT_EQ(get16(&w.file[6]), 0);
            EXPECT_EQ(Bytes(w.file.begin() + 36, w.file.begin() + 55), Bytes(19, 0));
        } else {
            EXPECT_EQ(Bytes(w.file.end() - 4, w.file.end()), (Bytes{0, 0xED, 0xED, 0}));
        }
    }
}

// Version 1 has no way to say PC 0 (that PC marks a longer header): such
// a 48K machine goes out as version 2, 48K, pages 8, 4 and 5, and reads
// back with its PC and memory; snapdump agrees where it is installed.
TEST(Z80Write, A48KMachineWhosePCIsZeroGoesOutAsVersionTwo)
{
    Machine m = sample_machine(false, 14);
    Z80Header h = header_of(m, 1, false);
    h.pc = 0;
    Written w = write(h, m.ram);
    ASSERT_EQ(w.result, WriteResult::Done);
    EXPECT_EQ(get16(&w.file[6]), 0);
    EXPECT_EQ(get16(&w.file[30]), 23);
    EXPECT_EQ(w.file[34], 0); // hardware mode: 48K
    // The first block follows 30 bytes of main header, the 2-byte length and 23 additional bytes.
    size_t at = 55;
    for (int page : {8, 4, 5}) {
        // Stops the test before the head is read past the end, should an earlier length have been
        // wrong.
        ASSERT_LE(at + 3, w.file.size());
        EXPECT_EQ(w.file[at + 2], page);
        at += 3 + get16(&w.file[at]);
    }
    EXPECT_EQ(at, w.file.size());
    Read r = read(w.file);
    ASSERT_FALSE(r.error) << static_cast<int>(r.error.fault);
    EXPECT_EQ(r.header.version, 2);
    EXPECT_FALSE(r.header.is_128);
    EXPECT_EQ(r.header.pc, 0);
    EXPECT_EQ(r.header.sp, m.sp);
    EXPECT_TRUE(r.memory == m.ram);
}

TEST(Z80Write, BlocksAreTheirPagesCompressedWithoutTheEndMarker)
{
    Machine m = sample_machine(true, 6);
    // The first bank is all zeros, which gives its block a size known in advance for the last
    // check.
    std::fill(m.ram.begin(), m.ram.begin() + 16384, 0);
    Written w = write(header_of(m, 2, false), m.ram);
    ASSERT_EQ(w.result, WriteResult::Done);
    size_t at = 55;
    for (int page = 3; page <= 10; ++page) {
        ASSERT_LE(at + 3, w.file.size());
        size_t len = get16(&w.file[at]);
        EXPECT_EQ(w.file[at + 2], page);
        // Page numbers start at 3 for bank 0, so page 10 is bank 7.
        Bytes bank(m.ram.begin() + (page - 3) * 16384, m.ram.begin() + (page - 2) * 16384);
        EXPECT_TRUE(Bytes(w.file.begin() + at + 3, w.file.begin() + at + 3 + len) ==
                    compress(bank, StreamEnd::Length))
            << page;
        at += 3 + len;
    }
    EXPECT_EQ(at, w.file.size());
    // The 65 groups of a bank of zeros without the 4 marker bytes, against 264 with them.
    EXPECT_EQ(get16(&w.file[55]), 260); // a bank of zeros
}

// Read as a strict reader reads them (each block's length taken as it
// stands, 16384 bytes to a page, nothing after the eighth block), the
// written 128K files give back their memory, also where a bank ends in a
// single ED, in a run or in zeros, and where it is all ED bytes.
TEST(Z80Write, StrictReaderTakesThe128KFiles)
{
    for (unsigned seed : {11u, 12u, 13u}) {
        SCOPED_TRACE(seed);
        Machine m = sample_machine(true, seed);
        if (seed == 12) {
            // Bank 0 is all ED, bank 1 ends in seven zeros, and bank 2 ends in 41 ED. The zeros
            // would show a writer or reader that treats a final 00 as part of a marker, and the
            // single ED one that looks for a partner in the next block.
            std::fill(m.ram.begin(), m.ram.begin() + 16384, 0xED);
            std::fill(m.ram.begin() + 2 * 16384 - 7, m.ram.begin() + 2 * 16384, 0);
            m.ram[3 * 16384 - 2] = 0x41;
            m.ram[3 * 16384 - 1] = 0xED;
        } else if (seed == 13) {
            // A run of 300 up to the bank's last byte needs more than one group, and the last of
            // them has to be closed by the end of the bank.
            std::fill(m.ram.begin() + 16384 - 300, m.ram.begin() + 16384, 0x42);
        }
        Written w = write(header_of(m, 2, false), m.ram);
        ASSERT_EQ(w.result, WriteResult::Done);
        Bytes memory;
        EXPECT_EQ(strict_z80_128(w.file, memory), "");
        EXPECT_TRUE(memory == m.ram);
    }
}

TEST(Z80Write, TheFileIsTheSameWhateverPiecesTheMemoryComesIn)
{
    Machine m = sample_machine(false, 7);
    Bytes whole = write(header_of(m, 1, false), m.ram, m.ram.size()).file;
    // One-byte pieces split every run and every ED pair, so nothing in the output may depend on
    // where a piece ends.
    for (size_t piece : {1u, 510u, 4096u})
        EXPECT_TRUE(write(header_of(m, 1, false), m.ram, piece).file == whole) << piece;
}

TEST(Z80Write, FailuresOfTheSourceAndTheSinkEndIt)
{
    Machine m = sample_machine(true, 8);
    const Z80Header h = header_of(m, 2, false);
    // The memory fails in the third bank: two blocks are out.
    TestSource failing(m.ram, 509, 2 * 16384 + 100);
    TestSink sink;
    EXPECT_EQ(write_z80(h, failing, sink), WriteResult::SourceFailed);
    // One put for the header, then a head and the data for each of the two finished blocks: 5 in
    // all. Nothing of the third bank may have gone out.
    EXPECT_EQ(sink.puts.size(), 1u + 2 * 2);
    // The PC file takes the header and nothing more.
    TestSource source(m.ram);
    TestSink full(55);
    EXPECT_EQ(write_z80(h, source, full), WriteResult::SinkFailed);
    EXPECT_EQ(full.bytes.size(), 55u);
    TestSink none(0);
    TestSource unread(m.ram);
    EXPECT_EQ(write_z80(h, unread, none), WriteResult::SinkFailed);
    // The header is written before any memory is asked for, so a sink that takes nothing leaves
    // the source untouched.
    EXPECT_EQ(unread.calls, 0u);
}

class Z80Tools : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!tool_available("snapdump") || !tool_available("snapconv"))
            GTEST_SKIP() << "snapdump/snapconv not installed";
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X characters.
        char tmpl[] = "/tmp/tarnwick-z80-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        // TearDown also runs after a skip in SetUp, when no directory was made, hence the test for
        // an empty name. The ! uses the result of system, which a cast to void alone may not do
        // for the compiler's unused-result warning.
        if (!dir.empty())
            (void)!std::system(("rm -rf '" + dir + "'").c_str());
    }
    std::string path(const char *name) const { return dir + "/" + name; }
    void save(const char *name, const Bytes &b) const
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a tool opens it.
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    Bytes load(const char *name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    std::string dir;
};

TEST_F(Z80Tools, SnapdumpReadsTheWrittenFilesAsTheirMachines)
{
    // The third is a 48K machine whose PC is 0, written as version 2.
    for (int c = 0; c < 3; ++c) {
        const bool is_128 = c == 1;
        SCOPED_TRACE(c);
        Machine m = sample_machine(is_128, 9);
        if (c == 2)
            m.pc = 0;
        save("W.Z80", write(header_of(m, is_128 ? 2 : 1, false), m.ram).file);
        auto f = snapdump(path("W.Z80"));
        EXPECT_EQ(f["machine"], is_128 ? "Spectrum 128K" : "Spectrum 48K");
        EXPECT_EQ(f["PC"], hex16(m.pc));
        EXPECT_EQ(f["SP"], hex16(m.sp));
        EXPECT_EQ(f["AF"], hex16(m.a << 8 | m.f));
        EXPECT_EQ(f["AF'"], hex16(m.a_alt << 8 | m.f_alt));
        EXPECT_EQ(f["BC"], hex16(m.bc));
        EXPECT_EQ(f["HL'"], hex16(m.hl_alt));
        EXPECT_EQ(f["IX"], hex16(m.ix));
        EXPECT_EQ(f["IY"], hex16(m.iy));
        EXPECT_EQ(f["I"], hex8(m.i));
        // The header's r holds 7 bits, so this also proves that the top bit went out in the flags.
        EXPECT_EQ(f["R"], hex8(m.r));
        EXPECT_EQ(f["IFF1"], std::to_string(m.iff));
        EXPECT_EQ(f["IM"], std::to_string(m.im()));
        EXPECT_EQ(f["ULA"], "0" + std::to_string(m.border));
        if (is_128) {
            EXPECT_EQ(f["128 mem"], hex8(m.port));
        }
        // The directory is removed at the end of each round, so the pages of the 128K cannot stand
        // in for those of the 48K after it.
        auto pages = snapdump_pages(path("W.Z80"), path("pages"));
        std::vector<std::pair<int, size_t>> places; // page, memory offset
        if (is_128) {
            for (int bank = 0; bank < 8; ++bank)
                places.push_back({bank, bank * 16384u});
        } else {
            // The tool names pages by 128K bank number, not by the block numbers 8, 4 and 5: bank
            // 5 is at 0x4000, where the 48K memory starts, bank 2 at 0x8000 and bank 0 at 0xC000.
            places = {{5, 0}, {2, 16384}, {0, 32768}};
        }
        for (auto [page, at] : places)
            EXPECT_TRUE(pages[page] == Bytes(m.ram.begin() + at, m.ram.begin() + at + 16384)) << page;
        (void)!std::system(("rm -rf '" + path("pages") + "'").c_str());
    }
}

TEST_F(Z80Tools, SnapconvsFilesReadAsTheirMachines)
{
    // A 48K, a 128K and a +3 (which snapconv writes with the 55-byte
    // header, port 0x1FFD holding the ROM bit only).
    for (int kind = 0; kind < 3; ++kind) {
        const bool is_128 = kind > 0;
        Machine m = sample_machine(is_128, 10);
        save("SRC.Z80", kind == 0 ? z80_v1(m, false) : kind == 1 ? z80_v23(m, 2) : z80_v3_1ffd(m, 7, 0x04));
        for (const char *options : {"", "-n"}) {
            SCOPED_TRACE(std::to_string(kind) + " " + options);
            ASSERT_TRUE(snapconv(path("SRC.Z80"), path("OUT.Z80"), options));
            Bytes f = load("OUT.Z80");
            Read r = read(f);
            ASSERT_FALSE(r.error) << static_cast<int>(r.error.fault);
            // Whatever version went in, the tool writes version 3, so the headers cannot be
            // compared whole as in the tests above; the fields are checked one by one.
            EXPECT_EQ(r.header.version, 3);
            EXPECT_EQ(r.header.is_128, is_128);
            EXPECT_EQ(get16(&f[30]), kind == 2 ? 55 : 54);
            EXPECT_EQ(r.header.port_1ffd, kind == 2 ? std::optional<uint8_t>(0x04) : std::nullopt);
            if (is_128) {
                EXPECT_EQ(r.header.port, m.port);
            }
            EXPECT_EQ(r.header.regs, header_of(m, 1, false).regs);
            EXPECT_EQ(r.header.pc, m.pc);
            EXPECT_EQ(r.header.sp, m.sp);
            // Joins the two parts of R again: r 0x05 with flags bit 0 set gives 0x85. The shift
            // binds tighter than the |, so just the flag bit is moved.
            EXPECT_EQ(r.header.r | (r.header.flags & 1) << 7, m.r);
            EXPECT_TRUE(r.memory == m.ram);
        }
    }
}

} // namespace
