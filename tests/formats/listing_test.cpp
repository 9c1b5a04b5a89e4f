// The listing on its own, with no disk.
#include <gtest/gtest.h>

#include "codec_bytes.h"
#include "memory_streams.h"
#include "formats/listing.h"
#include "formats/tokeniser.h"

namespace {

const std::vector<uint8_t> two_lines = hex("00 0A 02 00 FB 0D" // 10 CLS
                                           " 00 14 03 00 F5 41 0D"); // 20 PRINT A

TEST(ListBasic, EndsWithTheProgram)
{
    TestSource in(two_lines);
    TestSink out;
    EXPECT_EQ(list_basic(in, static_cast<uint32_t>(two_lines.size()), out).error, ListingResult::None);
    EXPECT_EQ(text_of(out.bytes), "10 CLS \n20 PRINT A\n");

    // A line ending on 0x80 ends the program, however much follows: the
    // rest is not read.
    std::vector<uint8_t> ended = hex("00 0A 02 00 41 80 00 14 02 00 FB 0D");
    TestSource rest(ended, 1);
    TestSink listed;
    EXPECT_EQ(list_basic(rest, static_cast<uint32_t>(ended.size()), listed).error, ListingResult::None);
    EXPECT_EQ(text_of(listed.bytes), "10 A^80");
    EXPECT_EQ(rest.at, 6u);
}

// Whatever was written before the program failed stays written; the
// program says its bytes go on but gives no more after `good`.
TEST(ListBasic, SourceThatGivesOutKeepsTheTextWritten)
{
    struct Case {
        size_t good;
        const char *kept;
    } cases[] = {
        {0, ""},
        {1, ""},              // inside the line number
        {8, "10 CLS \n20 "}, // inside the next line's length
        {11, "10 CLS \n20 PRINT "},
    };
    for (const Case &c : cases) {
        TestSource in(two_lines, 509, c.good);
        TestSink out;
        EXPECT_EQ(list_basic(in, static_cast<uint32_t>(two_lines.size()), out).error, ListingResult::Source) << c.good;
        EXPECT_EQ(text_of(out.bytes), c.kept) << c.good;
    }
}

TEST(ListBasic, LineNumberAbove9999)
{
    std::vector<uint8_t> program = hex("00 0A 02 00 FB 0D 27 10 02 00 FB 0D"); // 10 CLS, 10000 CLS
    TestSource in(program);
    TestSink out;
    ListingResult r = list_basic(in, static_cast<uint32_t>(program.size()), out);
    EXPECT_EQ(r.error, ListingResult::LineNumber);
    EXPECT_EQ(r.line, 10000u);
    EXPECT_EQ(text_of(out.bytes), "10 CLS \n");
}

TEST(ListBasic, SinkThatIsFull)
{
    for (size_t room : {0u, 3u, 9u}) {
        TestSource in(two_lines);
        TestSink out(room);
        EXPECT_EQ(list_basic(in, static_cast<uint32_t>(two_lines.size()), out).error, ListingResult::Sink) << room;
    }
}

std::vector<uint8_t> listing_of(const std::vector<uint8_t> &text)
{
    TestSource source(text);
    Tokenised program = tokenise(source, true, SIZE_MAX);
    EXPECT_EQ(program.error, Tokenised::None);
    TestSource in(program.program);
    TestSink listing;
    EXPECT_EQ(list_basic(in, static_cast<uint32_t>(program.program.size()), listing).error, ListingResult::None);
    return listing.bytes;
}

// A listing tokenises into a program that lists as the same text: the
// values stand where the digits stood, keywords in strings are text.
TEST(ListBasic, ListingListsAgainAsItself)
{
    const std::vector<uint8_t> text = bytes_of("10 LET a=1.5: PRINT AT 1,2;\"x\"\n"
                                               "20 IF a<>b THEN GO TO 10\n"
                                               "30 DEF FN f(x,y)=x*y\n"
                                               "40 DATA 1,-2,65535,0.125\n"
                                               "50 PRINT \"^10^02\";\"\xA3\"\n");
    std::vector<uint8_t> listing = listing_of(text);
    EXPECT_EQ(text_of(listing), "10 LET a=1.500000: PRINT AT 1,2;\"x\"\n"
                                "20 IF a <> b THEN GO TO 10\n"
                                "30 DEF FN f(x,y)=x*y\n"
                                "40 DATA 1,-2,65535,0.125000\n"
                                "50 PRINT \"^10^02\";\"SPECTRUM\"\n");
    EXPECT_EQ(text_of(listing_of(listing)), text_of(listing));
}

} // namespace
