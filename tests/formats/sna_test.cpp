// The .SNA codec with no disk and no console: the header's fields in
// their places, the faults, round trips through the writer, and snapconv's
// and snapdump's view of the same files.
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
    ASSERT_EQ(read_sna_memory(f, memory), SnaFault::None);
    EXPECT_TRUE(memory == memory_of(f));
    EXPECT_EQ(get16(&memory[m.sp - 2 - 0x4000]), m.pc);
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
        {"one byte too many: a 128K file", sna::FILE_LEN + 1, SnaFault::TooLong, SnaFault::None},
        {"a 128K file", 131103, SnaFault::TooLong, SnaFault::None},
    };
    for (const auto &c : cases) {
        Bytes file = f;
        file.resize(c.size, 0);
        SnaHeader h;
        EXPECT_EQ(read_sna_header(file, h), c.header) << c.what;
        Bytes memory(sna::MEMORY_LEN);
        if (c.header == SnaFault::None) {
            EXPECT_EQ(read_sna_memory(file, memory), c.memory) << c.what;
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
    ASSERT_EQ(read_sna_memory(out, memory), SnaFault::None);
    EXPECT_TRUE(memory == memory_of(sna_file(m)));
    (void)!std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
