// Code and text in both directions, with no disk.
#include <gtest/gtest.h>

#include "codec_bytes.h"
#include "formats/astrum.h"

namespace {

std::string out_of(const std::string &spectrum, CodeForm form)
{
    std::vector<uint8_t> in = bytes_of(spectrum);
    MemorySource source(in);
    MemorySink sink;
    EXPECT_EQ(copy_code(source, sink, form), CodeResult::Done);
    return text_of(sink.bytes);
}

std::string in_of(const std::string &pc, CodeForm form)
{
    std::vector<uint8_t> in = bytes_of(pc);
    MemorySource source(in);
    MemorySink sink;
    EXPECT_EQ(copy_data(source, sink, form), CodeResult::Done);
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
    FailingSource in(bytes, 4);
    MemorySink kept;
    EXPECT_EQ(copy_code(in, kept, {}), CodeResult::Source);
    EXPECT_EQ(text_of(kept.bytes), "ABCD");

    MemorySource all(bytes);
    FullSink full(2);
    EXPECT_EQ(copy_code(all, full, {}), CodeResult::Sink);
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

// The way in stops at the count its source keeps (the size the directory
// search gave), whatever bytes follow.
TEST(CopyData, StopsAtTheCount)
{
    class Counted : public ByteSource {
    public:
        Counted(const std::vector<uint8_t> &b, size_t n) : bytes(b), count(n) {}

    protected:
        int refill() override { return given < bytes.size() ? bytes[given++] : -1; }
        bool more_after() const override { return given < count; }

    private:
        const std::vector<uint8_t> &bytes;
        size_t count;
        size_t given = 0;
    };
    std::vector<uint8_t> text = bytes_of("abcdef");
    Counted in(text, 3);
    MemorySink out;
    EXPECT_EQ(copy_data(in, out, {}), CodeResult::Done);
    EXPECT_EQ(text_of(out.bytes), "abc");

    MemorySource all(text);
    FullSink full(4);
    EXPECT_EQ(copy_data(all, full, {}), CodeResult::Sink);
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
