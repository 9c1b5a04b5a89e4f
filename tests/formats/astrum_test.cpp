// Code and text in both directions, with no disk.
#include <gtest/gtest.h>

#include "codec_bytes.h"
#include "memory_streams.h"
#include "formats/astrum.h"

namespace {

std::string out_of(const std::string &spectrum, CodeForm form)
{
    TestSource source(bytes_of(spectrum));
    TestSink sink;
    EXPECT_EQ(copy_code(source, static_cast<uint32_t>(spectrum.size()), sink, form), CodeResult::Done);
    return text_of(sink.bytes);
}

std::string in_of(const std::string &pc, CodeForm form)
{
    TestSource source(bytes_of(pc));
    TestSink sink;
    EXPECT_EQ(copy_data(source, static_cast<uint32_t>(pc.size()), sink, form), CodeResult::Done);
    return text_of(sink.bytes);
}

TEST(CopyCode, Forms)
{
    const std::string source = "LABEL LD A,1 ;COMMENT\r; a comment  line\r LD B,2\r\rafter the end";
    struct {
        CodeForm form;
        std::string pc;
    } cases[] = {
        {{false, false}, source},
        {{true, false}, "LABEL LD A,1 ;COMMENT\n; a comment  line\n LD B,2\n\nafter the end"},
        {{true, true}, "LABEL\tLD\tA,1 ;COMMENT\n; a comment  line\n\tLD\tB,2\n\nafter\tthe\tend"},
        // Line ends kept: the empty line ends the source.
        {{false, true}, "LABEL\tLD\tA,1 ;COMMENT\r; a comment  line\r\tLD\tB,2\r\r"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(out_of(source, c.form), c.pc) << c.form.text << c.form.astrum;
}

TEST(CopyCode, SourceAndSinkFailures)
{
    const std::vector<uint8_t> bytes = bytes_of("ABCDEF");
    TestSource in(bytes, 509, 4);
    TestSink kept;
    EXPECT_EQ(copy_code(in, 6, kept, {}), CodeResult::Source);
    EXPECT_EQ(text_of(kept.bytes), "ABCD");

    TestSource all(bytes);
    TestSink full(2);
    EXPECT_EQ(copy_code(all, 6, full, {}), CodeResult::Sink);
    EXPECT_EQ(text_of(full.bytes), "AB");
}

TEST(CopyData, Forms)
{
    struct {
        std::string pc;
        CodeForm form;
        std::string spectrum;
    } cases[] = {
        {"AB\r\n", {false, false}, "AB\r\n"},
        {"AB\r\n", {true, false}, "AB\r"},
        {"A\nB\rC\r\n", {true, false}, "A\rBC\r"},
        // The first two tabs become spaces and runs of spaces fold, up to
        // the second tab; an empty line gets a space; an empty line ends it.
        {"LOOP\tLD\tA,(HL)\t;x\r\n\r\n\t\tRET\r\n", {true, true}, "LOOP LD A,(HL)\t;x\r \r  RET\r\r"},
        {"  NOP", {true, true}, " NOP\r\r"},
        {";a  b\tc\n", {true, true}, ";a  b\tc\r\r"},
        {"", {true, true}, "\r\r"},
        {"", {false, false}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(in_of(c.pc, c.form), c.spectrum) << c.pc;
}

// The way in stops at the count it is given (the size the directory
// search gave), whatever bytes follow; a byte at a time, it reads no more.
TEST(CopyData, StopsAtTheCount)
{
    TestSource in(bytes_of("abcdef"), 1);
    TestSink out;
    EXPECT_EQ(copy_data(in, 3, out, {}), CodeResult::Done);
    EXPECT_EQ(text_of(out.bytes), "abc");
    EXPECT_EQ(in.at, 3u);

    TestSource all(bytes_of("abcdef"));
    TestSink full(4);
    EXPECT_EQ(copy_data(all, 6, full, {}), CodeResult::Sink);
}

// Copies in both directions, raw or converted, put pieces as big as the
// sink says it takes (a chain's room left in its sector, as here, with one
// byte on its own where a sector is written), never one that reads beyond
// the count; a sink that says nothing gets a byte at a time, and a failing
// one keeps the bytes before the failure either way.
TEST(CopyCode, CopiesPutWhatTheSinkTakesAtOnce)
{
    class RunSink : public TestSink {
    public:
        using TestSink::TestSink;
        // A sector of 5 after a first one of 3, written at the next byte.
        size_t run() const override
        {
            size_t at = bytes.size();
            if (at < 3)
                return 3 - at;
            return (at - 3) % 5 == 0 ? 1 : 5 - (at - 3) % 5;
        }
    };
    std::vector<uint8_t> text = bytes_of("abcdefghijklmnopqrstuvwxyz");
    for (int run = 0; run < 4; ++run) {
        const bool in = run % 2;
        const CodeForm form{run >= 2, false};
        SCOPED_TRACE(testing::Message() << (in ? "copy_data" : "copy_code") << " text " << form.text);
        TestSource source(text);
        RunSink sink;
        CodeResult r = in ? copy_data(source, 20, sink, form) : copy_code(source, 20, sink, form);
        EXPECT_EQ(r, CodeResult::Done);
        EXPECT_EQ(text_of(sink.bytes), "abcdefghijklmnopqrst");
        EXPECT_EQ(sink.puts, (std::vector<size_t>{3, 1, 4, 1, 4, 1, 4, 1, 1}));
        // Converting on the way out reads the source in its own pieces.
        EXPECT_EQ(source.at, in || !form.text ? 20u : text.size());

        TestSource again(text);
        TestSink plain(7);
        r = in ? copy_data(again, 20, plain, form) : copy_code(again, 20, plain, form);
        EXPECT_EQ(r, CodeResult::Sink);
        EXPECT_EQ(text_of(plain.bytes), "abcdefg");
        EXPECT_EQ(plain.puts, std::vector<size_t>(7, 1));
    }
}

// A conversion reads ahead no further than the sink's next write-out can
// tell: at each byte where a sink of 5-byte sectors (after a first of 3)
// writes out, the source has handed over what it has when read a byte at
// a time, also where one byte gives two (an empty line in Astrum text).
TEST(CopyData, ConversionsHandOverWhatOneByteAtATimeHasAtEachWriteOut)
{
    // A sector sink that notes what the source has handed over whenever a
    // piece starts at a write-out (the first byte past a full sector).
    class SectorSink : public TestSink {
    public:
        SectorSink(const TestSource &s, bool paced) : source(s), says_run(paced) {}
        size_t run() const override
        {
            if (!says_run)
                return 1;
            size_t at = bytes.size();
            if (at < 3)
                return 3 - at;
            return (at - 3) % 5 == 0 ? 1 : 5 - (at - 3) % 5;
        }
        bool put(const uint8_t *data, size_t n) override
        {
            size_t at = bytes.size();
            if (at >= 3 && (at - 3) % 5 == 0)
                handed.push_back(source.at);
            return TestSink::put(data, n);
        }
        const TestSource &source;
        bool says_run;
        std::vector<size_t> handed;
    };
    const std::string pc = "A\tB  C\r\n\r\n;x\t y\n\n\nLD\tA,1\r\n  NOP\n" + std::string(40, 'z') + "\n";
    for (CodeForm form : {CodeForm{true, false}, CodeForm{false, true}, CodeForm{true, true}}) {
        SCOPED_TRACE(testing::Message() << "text " << form.text << " astrum " << form.astrum);
        std::vector<std::vector<size_t>> handed;
        std::vector<std::vector<uint8_t>> stored;
        for (bool paced : {false, true}) {
            TestSource source(bytes_of(pc));
            SectorSink sink(source, paced);
            EXPECT_EQ(copy_data(source, static_cast<uint32_t>(pc.size()), sink, form), CodeResult::Done);
            handed.push_back(sink.handed);
            stored.push_back(sink.bytes);
        }
        EXPECT_GT(handed[0].size(), 5u);
        EXPECT_EQ(handed[1], handed[0]);
        EXPECT_EQ(stored[1], stored[0]);
    }
}

// Astrum source with tabs goes out as it came in.
TEST(CopyData, AstrumTextComesBackOut)
{
    const std::string pc = "LOOP\tLD\tA,(HL)\n\tRET\n";
    std::string stored = in_of(pc, {true, true});
    EXPECT_EQ(stored, "LOOP LD A,(HL)\r RET\r\r");
    EXPECT_EQ(out_of(stored, {true, true}), pc + "\n");
}

} // namespace
