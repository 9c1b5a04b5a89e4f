// The .SNA codec with no disk and no console: the header's fields in
// their places, 48K and 128K files, the faults, round trips through the
// writer, and snapconv's and snapdump's view of the same files.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "formats/sna.h"
#include "memory_streams.h"
#include "support/snapshot_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The header sna_file writes for the machine.
SnaHeader header_of(const Machine &m)
{
    SnaHeader h;
    h.regs = {m.bc, m.de, m.hl, m.bc_alt, m.de_alt, m.hl_alt, m.ix, m.iy, m.a_alt, m.f_alt, m.i};
    h.iff = m.iff ? 0x04 : 0;
    h.r = m.r;
    h.f = m.f;
    h.a = m.a;
    h.sp = static_cast<uint16_t>(m.sp - 2);
    h.im = m.im();
    h.border = m.border;
    return h;
}

// The machine's memory with its PC pushed, as a .SNA file holds it.
Bytes memory_of(const Bytes &file) { return Bytes(file.begin() + sna::HEADER_LEN, file.end()); }

TEST(SnaRead, TheFixturesFileGivesItsMachine)
{
    Machine m = sample_machine(false, 1);
    const Bytes f = sna_file(m);
    SnaHeader h;
    ASSERT_EQ(read_sna_header(f, h), SnaFault::None);
    EXPECT_EQ(h, header_of(m));
    Bytes memory(sna::MEMORY_LEN);
    ASSERT_EQ(read_sna_memory(f, h, memory), SnaFault::None);
    EXPECT_TRUE(memory == memory_of(f));
    EXPECT_EQ(get16(&memory[m.sp - 2 - 0x4000]), m.pc);
}

// The header of a 128K file: the 48K fields, SP as the machine has it,
// then the PC, the paging byte and the TR-DOS byte after the first 48K.
SnaHeader header_of_128(const Machine &m)
{
    SnaHeader h = header_of(m);
    h.sp = m.sp;
    h.is_128 = true;
    h.pc = m.pc;
    h.port = m.port;
    return h;
}

TEST(SnaRead, The128KFilesGiveTheirMachines)
{
    // Banks 3, 0 and 7 paged: the short form; 5 and 2: the long one.
    for (uint8_t port : {uint8_t(0x13), uint8_t(0x10), uint8_t(0x17), uint8_t(0x15), uint8_t(0x32)}) {
        SCOPED_TRACE(port);
        Machine m = sample_machine(true, 7);
        m.port = port;
        const Bytes f = sna_128_file(m);
        const bool twice = (port & 7) == 5 || (port & 7) == 2;
        ASSERT_EQ(f.size(), twice ? 147487u : 131103u);
        SnaHeader h;
        ASSERT_EQ(read_sna_header(f, h), SnaFault::None);
        EXPECT_EQ(h, header_of_128(m));
        EXPECT_EQ(sna_memory_len(h.is_128), 131072u);
        Bytes memory(131072);
        ASSERT_EQ(read_sna_memory(f, h, memory), SnaFault::None);
        EXPECT_TRUE(memory == m.ram);
    }
}

// The long form holds the paged bank (5 or 2) twice: it is read from its
// own place, and its second place is passed over.
TEST(SnaRead, RepeatedBankOfTheLongFormIsReadOnce)
{
    for (uint8_t port : {uint8_t(0x05), uint8_t(0x12)}) {
        SCOPED_TRACE(port);
        Machine m = sample_machine(true, 8);
        m.port = port;
        const Bytes f = sna_128_file(m, 0, 0x77);
        SnaHeader h;
        ASSERT_EQ(read_sna_header(f, h), SnaFault::None);
        Bytes memory(131072);
        ASSERT_EQ(read_sna_memory(f, h, memory), SnaFault::None);
        EXPECT_TRUE(memory == m.ram);
    }
}

// A 128K file whose length does not fit its paged bank, or that has the
// TR-DOS ROM paged in, is refused by its header.
TEST(SnaRead, PagingAndTrDosOf128KFiles)
{
    Machine m = sample_machine(true, 9);
    struct {
        const char *what;
        uint8_t port;
        uint8_t trdos;
        size_t size; // 0: as written
        SnaFault fault;
    } cases[] = {
        {"bank 5 paged, short form", 0x15, 0, 131103, SnaFault::BankMismatch},
        {"bank 2 paged, short form", 0x02, 0, 131103, SnaFault::BankMismatch},
        {"bank 3 paged, long form", 0x13, 0, 147487, SnaFault::BankMismatch},
        {"TR-DOS paged in", 0x13, 1, 0, SnaFault::TrDos},
        {"TR-DOS paged in, long form", 0x15, 1, 0, SnaFault::TrDos},
        {"long form cut by a byte", 0x15, 0, 147486, SnaFault::CannotHandle},
        {"short form a byte long", 0x13, 0, 131104, SnaFault::CannotHandle},
    };
    for (const auto &c : cases) {
        m.port = c.port;
        Bytes f = sna_128_file(m, c.trdos);
        if (c.size)
            f.resize(c.size, 0);
        SnaHeader h;
        EXPECT_EQ(read_sna_header(f, h), c.fault) << c.what;
    }
}

// A header read as 128K from a file that is not: the memory is not read
// past the file's end.
TEST(SnaRead, MemoryOfA128KHeaderIsCheckedAgainstTheFile)
{
    Machine m = sample_machine(true, 10);
    SnaHeader h = header_of_128(m);
    Bytes memory(131072);
    EXPECT_EQ(read_sna_memory(cut(sna_128_file(m), 131102), h, memory), SnaFault::EndOfFile);
    m.port = 0x15;
    h.port = 0x15;
    EXPECT_EQ(read_sna_memory(cut(sna_128_file(m), 131103), h, memory), SnaFault::EndOfFile);
    EXPECT_EQ(read_sna_memory(sna_128_file(m), h, memory), SnaFault::None);
}

TEST(SnaRead, Faults)
{
    const Bytes f = sna_file(sample_machine(false, 2));
    struct {
        const char *what;
        size_t size;
        SnaFault header, memory;
    } cases[] = {
        {"empty", 0, SnaFault::EndOfFile, SnaFault::EndOfFile},
        {"header cut", 26, SnaFault::EndOfFile, SnaFault::EndOfFile},
        {"header only", 27, SnaFault::None, SnaFault::EndOfFile},
        {"memory one byte short", sna::FILE_LEN - 1, SnaFault::None, SnaFault::EndOfFile},
        {"one byte too many", sna::FILE_LEN + 1, SnaFault::CannotHandle, SnaFault::None},
        {"a 128K file: bank 0 paged, TR-DOS not", 131103, SnaFault::None, SnaFault::None},
        {"a byte short of a 128K file", 131102, SnaFault::CannotHandle, SnaFault::None},
        {"a long 128K file with bank 0 paged", 147487, SnaFault::BankMismatch, SnaFault::None},
        {"a byte past a long 128K file", 147488, SnaFault::CannotHandle, SnaFault::None},
    };
    for (const auto &c : cases) {
        Bytes file = f;
        file.resize(c.size, 0);
        SnaHeader h;
        EXPECT_EQ(read_sna_header(file, h), c.header) << c.what;
        Bytes memory(sna_memory_len(h.is_128));
        if (c.header == SnaFault::None) {
            EXPECT_EQ(read_sna_memory(file, h, memory), c.memory) << c.what;
        }
    }
}

TEST(SnaWrite, HeaderAndMemoryReadBackAsWritten)
{
    Machine m = sample_machine(false, 3);
    const Bytes f = sna_file(m);
    SnaHeader h = header_of(m);
    h.iff = 0x44; // the interrupt state goes as it is, every bit
    TestSource source(memory_of(f));
    TestSink sink;
    ASSERT_EQ(write_sna(h, source, sink), WriteResult::Done);
    ASSERT_EQ(sink.bytes.size(), sna::FILE_LEN);
    Bytes expected = f;
    expected[sna::IFF] = 0x44;
    EXPECT_TRUE(sink.bytes == expected);
    SnaHeader back;
    ASSERT_EQ(read_sna_header(sink.bytes, back), SnaFault::None);
    EXPECT_EQ(back, h);
}

TEST(SnaWrite, MemoryGoesOutInTheSourcesPieces)
{
    // A piece of the source is one put: the PC file gets each sector's
    // bytes as the sector is read.
    Bytes memory = sample_memory(sna::MEMORY_LEN, 4);
    TestSource source(memory, 510);
    TestSink sink;
    ASSERT_EQ(write_sna(SnaHeader{}, source, sink), WriteResult::Done);
    ASSERT_EQ(sink.puts.size(), 1u + 97);
    EXPECT_EQ(sink.puts.front(), 27u);
    EXPECT_EQ(sink.puts[1], 510u);
    EXPECT_EQ(sink.puts.back(), 49152u - 96 * 510);
}

TEST(SnaWrite, FailuresOfTheSourceAndTheSinkEndIt)
{
    Bytes memory = sample_memory(sna::MEMORY_LEN, 5);
    TestSource failing(memory, 510, 3000);
    TestSink sink;
    EXPECT_EQ(write_sna(SnaHeader{}, failing, sink), WriteResult::SourceFailed);
    EXPECT_EQ(sink.bytes.size(), 27u + 3000);
    TestSource source(memory, 510);
    TestSink full(27 + 1000);
    EXPECT_EQ(write_sna(SnaHeader{}, source, full), WriteResult::SinkFailed);
    EXPECT_EQ(source.at, 1020u); // the refused piece was read, nothing after it
    TestSource unread(memory);
    TestSink none(0);
    EXPECT_EQ(write_sna(SnaHeader{}, unread, none), WriteResult::SinkFailed);
    EXPECT_EQ(unread.calls, 0u);
}

TEST(SnaTools, SnapdumpAndSnapconvAgree)
{
    if (!tool_available("snapdump") || !tool_available("snapconv"))
        GTEST_SKIP() << "snapdump/snapconv not installed";
    char tmpl[] = "/tmp/tarnwick-sna-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    Machine m = sample_machine(false, 6);
    // The writer's file, read by snapdump.
    TestSource source(memory_of(sna_file(m)));
    TestSink sink;
    ASSERT_EQ(write_sna(header_of(m), source, sink), WriteResult::Done);
    std::ofstream(dir + "/W.SNA", std::ios::binary)
        .write(reinterpret_cast<const char *>(sink.bytes.data()), static_cast<std::streamsize>(sink.bytes.size()));
    auto f = snapdump(dir + "/W.SNA");
    EXPECT_EQ(f["PC"], hex16(m.pc));
    EXPECT_EQ(f["SP"], hex16(m.sp));
    EXPECT_EQ(f["AF"], hex16(m.a << 8 | m.f));
    EXPECT_EQ(f["HL'"], hex16(m.hl_alt));
    EXPECT_EQ(f["IY"], hex16(m.iy));
    EXPECT_EQ(f["R"], hex8(m.r));
    EXPECT_EQ(f["IFF2"], std::to_string(m.iff));
    EXPECT_EQ(f["IM"], std::to_string(m.im()));
    EXPECT_EQ(f["ULA"], "0" + std::to_string(m.border));
    // snapconv's .SNA of the machine, read here.
    const Bytes source_file = z80_v1(m, false);
    std::ofstream(dir + "/SRC.Z80", std::ios::binary)
        .write(reinterpret_cast<const char *>(source_file.data()), static_cast<std::streamsize>(source_file.size()));
    ASSERT_TRUE(snapconv(dir + "/SRC.Z80", dir + "/OUT.SNA"));
    std::ifstream in(dir + "/OUT.SNA", std::ios::binary);
    const Bytes out{std::istreambuf_iterator<char>(in), {}};
    SnaHeader h;
    ASSERT_EQ(read_sna_header(out, h), SnaFault::None);
    EXPECT_EQ(h.regs, header_of(m).regs);
    EXPECT_EQ(h.sp, static_cast<uint16_t>(m.sp - 2));
    EXPECT_EQ(h.r, m.r);
    Bytes memory(sna::MEMORY_LEN);
    ASSERT_EQ(read_sna_memory(out, h, memory), SnaFault::None);
    EXPECT_TRUE(memory == memory_of(sna_file(m)));

    // snapconv's 128K .SNA files of a 128K .Z80, both forms.
    for (uint8_t port : {uint8_t(0x13), uint8_t(0x10), uint8_t(0x15), uint8_t(0x12)}) {
        SCOPED_TRACE(port);
        Machine k = sample_machine(true, 11);
        k.port = port;
        const Bytes z80 = z80_v23(k, 2);
        std::ofstream(dir + "/K.Z80", std::ios::binary)
            .write(reinterpret_cast<const char *>(z80.data()), static_cast<std::streamsize>(z80.size()));
        ASSERT_TRUE(snapconv(dir + "/K.Z80", dir + "/K.SNA"));
        std::ifstream k_in(dir + "/K.SNA", std::ios::binary);
        const Bytes k_out{std::istreambuf_iterator<char>(k_in), {}};
        SnaHeader kh;
        ASSERT_EQ(read_sna_header(k_out, kh), SnaFault::None);
        EXPECT_EQ(kh.regs, header_of(k).regs);
        EXPECT_TRUE(kh.is_128);
        EXPECT_EQ(kh.pc, k.pc);
        EXPECT_EQ(kh.sp, k.sp);
        EXPECT_EQ(kh.port, port);
        EXPECT_EQ(kh.r, k.r);
        EXPECT_EQ(kh.iff & 0x04, k.iff ? 0x04 : 0);
        Bytes k_memory(131072);
        ASSERT_EQ(read_sna_memory(k_out, kh, k_memory), SnaFault::None);
        EXPECT_TRUE(k_memory == k.ram);
    }
    (void)!std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
