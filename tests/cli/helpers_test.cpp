// The commands' own helpers, in the test process with no disk and no
// console: numbers, command lines, name patterns and type words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_interaction.h"
#include "cli/common.h"

namespace {

// Both bounds are inclusive, and the whole text has to be the number: a sign, a space on either
// side or a trailing letter refuses it. With bounds 1 to 79, "79" is taken and "80" is not.
TEST(ParseNumber, DecimalOrHexWithinBounds)
{
    // A leading zero does not mean octal, so "010" gives 10 and not 8; only 0x or 0X changes the
    // base, as in "0x8000" for 32768. The long run of nines is refused even with the widest
    // bounds, so overflow must not wrap into range.
    const struct {
        const char *text;
        unsigned long lo, hi;
        bool ok;
        unsigned long value;
    } cases[] = {
        {"0", 0, 10, true, 0},          {"79", 1, 79, true, 79},      {"80", 1, 79, false, 0},
        {"0x8000", 0, 65535, true, 32768}, {"0XFFFF", 0, 65535, true, 65535}, {"0x10000", 0, 65535, false, 0},
        {"", 0, 10, false, 0},          {"0x", 0, 10, false, 0},      {"-1", 0, 10, false, 0},
        {"+1", 0, 10, false, 0},        {" 1", 0, 10, false, 0},      {"1 ", 0, 10, false, 0},
        {"4x", 0, 10, false, 0},        {"1e3", 0, 5000, false, 0},   {"99999999999999999999999", 0, ~0ul, false, 0},
        {"0xg", 0, 10, false, 0},       {"010", 0, 100, true, 10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // A value no case expects, so the check below shows that a refused text leaves the
        // caller's variable as it was.
        unsigned long v = 12345;
        EXPECT_EQ(parse_number(c.text, c.lo, c.hi, v), c.ok);
        EXPECT_EQ(v, c.ok ? c.value : 12345);
    }
}

// Runs the reader over a command line given as words.
bool read(std::vector<std::string> words, const std::vector<OptionSpec> &specs, CommandLine &cl)
{
    // The pointers lead into the strings of words, this function's own copy, so words must not
    // grow or be changed between here and the call.
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(w.data());
    // Ends the array as main's argv ends; the count passed below leaves it out.
    argv.push_back(nullptr);
    return read_command_line(static_cast<int>(words.size()), argv.data(), specs, cl);
}

// The third field says whether the option takes a value: --tracks needs one, while --long refuses
// one.
const std::vector<OptionSpec> SPECS = {{"long", 'l', false, "long"}, {"json", 0, false, "json"},
                                       {"tracks", 0, true, "tracks"}, TYPE_DRIVER_OPTION, DRIVER_OPTION};

TEST(CommandLineReading, OptionsAnywhereInTheGnuForms)
{
    CommandLine cl;
    // The value may be joined with = or be the next word. After "--" the second -l is an operand,
    // while the first one sets "long".
    ASSERT_TRUE(read({"ls", "a.mgt", "-l", "x*", "--tracks=40", "--js", "--type", "raw", "--driver", "edsk", "--",
                      "-l"},
                     SPECS, cl));
    EXPECT_EQ(cl.command, "ls");
    EXPECT_EQ(cl.operands, (std::vector<std::string>{"a.mgt", "x*", "-l"}));
    EXPECT_TRUE(cl.has("long"));
    EXPECT_TRUE(cl.has("json")); // an abbreviation that names one option
    EXPECT_EQ(cl.value("tracks"), "40");
    // --type and --driver give one value; the last one counts.
    EXPECT_EQ(cl.value("driver"), "edsk");
    EXPECT_FALSE(cl.help);

    CommandLine help;
    ASSERT_TRUE(read({"ls", "-h"}, SPECS, help));
    EXPECT_TRUE(help.help);
}

TEST(CommandLineReading, UnknownOptionsAndMissingValuesAreSaid)
{
    // In "-lq" the letters are read one by one, so only -q is named. An abbreviation that fits two
    // options is told as unknown rather than settled by order.
    const struct {
        std::vector<std::string> words;
        const char *says;
    } cases[] = {
        {{"ls", "--frob"}, "tarnwick: ls: unknown option '--frob' (tarnwick ls --help)\n"},
        {{"ls", "-lq"}, "tarnwick: ls: unknown option '-q' (tarnwick ls --help)\n"},
        {{"ls", "--long=yes"}, "tarnwick: ls: unknown option '--long' (tarnwick ls --help)\n"},
        {{"ls", "--t"}, "tarnwick: ls: unknown option '--t' (tarnwick ls --help)\n"}, // --tracks or --type
        {{"ls", "--tracks"}, "tarnwick: ls: a value is needed after '--tracks' (tarnwick ls --help)\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.words[1]);
        CommandLine cl;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(read(c.words, SPECS, cl));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.says);
    }
}

TEST(Patterns, ShellWildcardsOnTrimmedNamesWithoutCase)
{
    // The padding goes before matching, otherwise "*.bas" would miss "prog.BAS  ". A pattern must
    // cover the whole name, so "prog" does not match "prog.bas".
    const struct {
        const char *pattern;
        const char *name; // 10 characters, or fewer ended by a zero byte
        bool matches;
    } cases[] = {
        {"hello", "HELLO     ", true},  {"hel*", "Hello2    ", true},  {"h?llo", "hallo     ", true},
        {"[a-c]*", "Banner    ", true},   {"[!a-c]*", "Banner    ", false}, {"*.bas", "prog.BAS  ", true},
        {"prog", "prog.bas  ", false},    {"a b", "a b       ", true},  {"*", "          ", true},
        {"short", "short\0junk", true},   {"short*j*", "short\0junk", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " on " + c.name);
        Patterns p({c.pattern});
        EXPECT_EQ(p.wanted(c.name), c.matches);
    }
    // An empty list wants every file, so a command given no patterns needs no special case.
    Patterns none({});
    EXPECT_TRUE(none.wanted("anything  "));
}

TEST(Patterns, EachPatternThatMatchedNothingIsSaid)
{
    Patterns p({"a*", "zz", "b?"});
    // Called for its side effect: the match is remembered against "a*", and all_matched then names
    // the other two in the order given.
    p.wanted("apple     ");
    CliInteraction ui;
    ui.set_image("d.mgt");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(p.all_matched(ui, "file"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tarnwick: d.mgt: zz: no such file\ntarnwick: d.mgt: b?: no such file\n");
    Patterns q({"a*"});
    q.wanted("apple     ");
    EXPECT_TRUE(q.all_matched(ui, "file"));
}

TEST(Reasons, ADiskErrorGivesTheSystemsReasonWhenTheDiskHasOne)
{
    Report r(Problem::ReadError, 44, 1, 32);
    EXPECT_EQ(CliInteraction::reason(r), "read error 32 on track 44, sector 1");
    // Until a name is set the reason ends after the sector, with no colon left hanging.
    r.name = "Input/output error";
    EXPECT_EQ(CliInteraction::reason(r), "read error 32 on track 44, sector 1: Input/output error");
    r.what = Problem::WriteError;
    EXPECT_EQ(CliInteraction::reason(r), "write error 32 on track 44, sector 1: Input/output error");
}

TEST(TypeWords, EveryKindHasAWordThatNamesItBack)
{
    for (uint8_t kind = 1; kind <= 13; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(type_of_word(type_word(kind)), kind);
        // Flag bits above the kind are not part of it.
        EXPECT_EQ(type_word(static_cast<uint8_t>(kind | 0x20)), type_word(kind));
    }
    // Zero from type_of_word also means that the word names no kind, so "type14" is written for
    // kind 14 but does not read back.
    EXPECT_EQ(type_word(0), "erased");
    EXPECT_EQ(type_word(14), "type14");
    EXPECT_EQ(type_of_word("erased"), 0);
    EXPECT_EQ(type_of_word("CODE"), 4);
    EXPECT_EQ(type_of_word("type14"), 0);
}

} // namespace
