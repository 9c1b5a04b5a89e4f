// BASIC programs copied to the PC as text listings.
#include <unistd.h>

#include "topc_fixture.h"

namespace {

// Copies tokenised BASIC programs to the PC and compares the resulting text with the expected
// listing. Each test builds its lines, lays them on the disk with files->add_basic, runs copy()
// and then looks at the return value, the PC file and the console output. A return of 0 means the
// copy finished; -1 means an error message was shown and the command stops, with the lines listed
// so far kept. Where a prompt is expected, its key presses must be queued with keys() before
// copy(), which takes them while it runs.
class BasicListing : public TopcTest {};

// `what` labels a failure in the trace. `listing` is the whole expected file, so a final newline
// counts: the program that ends on 0x80 has none.
struct ListingCase {
    const char *what;
    Bytes program;
    std::string listing;
};

// Joins the lines with nothing between them, as a program is stored. The length field of each line
// tells where the next one starts, even when ENTER comes before the end of the body.
Bytes concat(std::initializer_list<Bytes> lines)
{
    Bytes b;
    for (const Bytes &l : lines)
        b.insert(b.end(), l.begin(), l.end());
    return b;
}

TEST_F(BasicListing, LinesListAsTheyWereEntered)
{
    // The value after 0x0E decides what is written, not the digits before it: "1" with hidden(5)
    // lists as 5. In the floating form 0x81 0x40, the exponent is 0x81 - 0x80 = 1 and the mantissa
    // 0.75, since its top bit holds the sign and stands for a 1; 0.75 * 2 gives 1.5. In the last
    // 300-digit case, 199 digits are already out when the hidden 5 arrives, so it replaces just
    // the other 101.
    const ListingCase cases[] = {
        {"a keyword and a number", basic_line(10, {0xF5, "5", hidden(5), 0x0D}), "10 PRINT 5\n"},
        {"one space between keywords and between a name and a keyword",
         basic_line(10, {0xFA, "a", 0xCB, 0xEC, "20", hidden(20), 0x0D}), "10 IF a THEN GO TO 20\n"},
        {"floating form with six decimals", basic_line(10, {0xF1, "a=1.5", {0x0E, 0x81, 0x40, 0, 0, 0}, 0x0D}),
         "10 LET a=1.500000\n"},
        {"the DEF FN parameter slot writes nothing",
         basic_line(10, {0xCE, "a(x", {0x0E, 0, 0, 0, 0, 0}, ")=x*2", hidden(2), 0x0D}), "10 DEF FN a(x)=x*2\n"},
        {"a colour control in a string", basic_line(10, {0xF5, "\"a", {0x10, 0x02}, "b\"", 0x0D}),
         "10 PRINT \"a^10^02b\"\n"},
        {"the pound sign", basic_line(10, {0xF5, "\"", 0x60, "5\"", 0x0D}), "10 PRINT \"\xA3" "5\"\n"},
        {"the hidden value replaces the digits", basic_line(10, {0xF5, "1", hidden(5), 0x0D}), "10 PRINT 5\n"},
        {"an exponent is replaced by the value", basic_line(10, {0xF5, "1e3", hidden(1000), 0x0D}),
         "10 PRINT 1000\n"},
        {"a sign after the exponent belongs to the number",
         basic_line(10, {0xF5, "1E-3", {0x0E, 0x77, 0x03, 0x12, 0x6E, 0x98}, 0x0D}), "10 PRINT 0.001000\n"},
        {"a negative literal is a minus and a number", basic_line(10, {0xF5, "-1", hidden(1), 0x0D}),
         "10 PRINT -1\n"},
        {"the small-integer form with its sign set",
         basic_line(10, {0xF5, "1", {0x0E, 0x00, 0xFF, 0xFF, 0xFF, 0x00}, 0x0D}), "10 PRINT -1\n"},
        {"a negative floating form", basic_line(10, {0xF5, "1.5", {0x0E, 0x81, 0xC0, 0, 0, 0}, 0x0D}),
         "10 PRINT -1.500000\n"},
        {"65536 in floating form", basic_line(10, {0xF5, "65536", {0x0E, 0x91, 0, 0, 0, 0}, 0x0D}),
         "10 PRINT 65536.000000\n"},
        {"keywords inside quotes get no spaces", basic_line(10, {0xF5, "\"", 0xF5, 0xCB, "\"", 0x0D}),
         "10 PRINT \"PRINTTHEN\"\n"},
        {"a space after the caret", basic_line(10, {0xF5, "2", hidden(2), "^10", hidden(10), 0x0D}),
         "10 PRINT 2^ 10\n"},
        {"a number ends before a keyword", basic_line(10, {0xEB, "i=1", hidden(1), 0xCC, "9", hidden(9), 0x0D}),
         "10 FOR i=1 TO 9\n"},
        {"AT takes two parameter bytes",
         basic_line(10, {0xF5, 0xAC, "1", hidden(1), ",2", hidden(2), ";\"", {0x16, 3, 4}, "x\"", 0x0D}),
         "10 PRINT AT 1,2;\"^16^03^04x\"\n"},
        {"other codes are escapes, 0x7F is a character",
         basic_line(10, {0xF5, "\"", {0x90, 0x00, 0x0F, 0x18, 0xA2, 0x7F}, "\"", 0x0D}),
         "10 PRINT \"^90^00^0F^18^A2\x7F\"\n"},
        {"numbers after REM stay text", basic_line(10, {0xEA, "123 1e5", 0x0D}), "10 REM 123 1e5\n"},
        {"digits in a name stay", basic_line(10, {0xF1, "a1=5", hidden(5), 0x0D}), "10 LET a1=5\n"},
        {"number text without a hidden value is written",
         basic_line(10, {0xF5, "x2e", 0x0D}), "10 PRINT x2e\n"},
        {"a run of 300 digits is written whole", basic_line(10, {0xF5, std::string(300, '7').c_str(), 0x0D}),
         "10 PRINT " + std::string(300, '7') + "\n"},
        {"a full number buffer is written before it overflows",
         basic_line(10, {0xF5, std::string(300, '7').c_str(), hidden(5), 0x0D}),
         "10 PRINT " + std::string(199, '7') + "5\n"},
        {"bytes after an early ENTER are escapes, the next line reads right",
         concat({basic_line(10, {0xF5, "1", hidden(1), 0x0D, 0x41, 0x42, 0x43}), basic_line(20, {0xF6, 0x0D})}),
         "10 PRINT 1^41^42^43\n20 PLOT \n"},
        {"a line ending on 0x80 ends the program",
         concat({basic_line(10, {"A", 0x80}), basic_line(20, {0xF5, 0x0D})}), "10 A^80"},
        {"line 9999 is allowed", basic_line(9999, {0xFE, 0x0D}), "9999 RETURN \n"},
        {"an empty program gives an empty file", {}, ""},
    };
    unsigned n = 1;
    for (const ListingCase &c : cases) {
        SCOPED_TRACE(c.what);
        // The 20 variable bytes behind the program appear in no expected listing, so reading past
        // the program length would show. The cases share one disk, hence a new entry for each.
        files->add_basic(n, "PROG", c.program, 20);
        EXPECT_EQ(copy(n, "PROG.TXT"), 0);
        EXPECT_EQ(pc_text("PROG.TXT"), c.listing);
        // The next case writes the same name; a file left here would bring up the overwrite
        // question, for which no key is queued.
        std::remove(pc_path("PROG.TXT").c_str());
        ++n;
    }
}

TEST_F(BasicListing, EveryTokenListsAsItsKeyword)
{
    const char *keywords[] = {
        "SPECTRUM", "PLAY", "RND", "INKEY$", "PI", "FN", "POINT", "SCREEN$", "ATTR", "AT", "TAB", "VAL$",
        "CODE", "VAL", "LEN", "SIN", "COS", "TAN", "ASN", "ACS", "ATN", "LN", "EXP", "INT", "SQR", "SGN",
        "ABS", "PEEK", "IN", "USR", "STR$", "CHR$", "NOT", "BIN", "OR", "AND", "<=", ">=", "<>", "LINE",
        "THEN", "TO", "STEP", "DEF FN", "CAT", "FORMAT", "MOVE", "ERASE", "OPEN #", "CLOSE #", "MERGE",
        "VERIFY", "BEEP", "CIRCLE", "INK", "PAPER", "FLASH", "BRIGHT", "INVERSE", "OVER", "OUT", "LPRINT",
        "LLIST", "STOP", "READ", "DATA", "RESTORE", "NEW", "BORDER", "CONTINUE", "DIM", "REM", "FOR",
        "GO TO", "GO SUB", "INPUT", "LOAD", "LIST", "LET", "PAUSE", "NEXT", "POKE", "PRINT", "PLOT", "RUN",
        "SAVE", "RANDOMIZE", "IF", "CLS", "DRAW", "CLEAR", "RETURN", "COPY",
    };
    // The loop below indexes this table by token code, 0xA3 to 0xFF, which is 255 - 163 + 1 = 93
    // entries. A missing keyword would shift the later ones and read past the end.
    ASSERT_EQ(std::size(keywords), 93u);
    Bytes body;
    std::string expected = "1 ";
    for (int t = 0xA3; t <= 0xFF; ++t) {
        body.push_back(static_cast<uint8_t>(t));
        expected += std::string(keywords[t - 0xA3]) + " ";
    }
    body.push_back(0x0D);
    // Line number 1 has its high byte first, the length its low byte first. The body is 93 tokens
    // and ENTER, 94 bytes, so the high length byte can stay 0.
    Bytes line{0, 1, static_cast<uint8_t>(body.size()), 0};
    line.insert(line.end(), body.begin(), body.end());
    files->add_basic(1, "TOKENS", line);
    EXPECT_EQ(copy(1, "T.TXT"), 0);
    EXPECT_EQ(pc_text("T.TXT"), expected + "\n");
}

TEST_F(BasicListing, ProgressLineAndVariablesLeftUnread)
{
    // A program of 1000 bytes behind 2000 bytes of variables: the figure
    // counts the whole file and stops short at the end of the program.
    Bytes program;
    std::string expected;
    for (unsigned n = 1; program.size() < 1000; ++n) {
        Bytes l = basic_line(n, {0xE4, "xxxxxxxxxxxxxxxxxxxxxxxxxx", 0x0D});
        program.insert(program.end(), l.begin(), l.end());
        expected += std::to_string(n) + " DATA xxxxxxxxxxxxxxxxxxxxxxxxxx\n";
    }
    files->add_basic(1, "PROG", program, 2000);
    EXPECT_EQ(copy(1, "P.TXT"), 0);
    EXPECT_EQ(pc_text("P.TXT"), expected);
    // The ten backspaces step back over "% complete" and leave the cursor just behind the
    // three-place figure. Each update then needs only three more backspaces and the new number.
    std::string line = "Copying 'PROG      ' to 'C:\\\\P.TXT' :   0% complete" + std::string(10, '\b');
    EXPECT_NE(output().find(line), std::string::npos);
    // Two sector boundaries inside the program: at 501 and 1011 bytes of
    // data (the header takes 9 of the first sector).
    unsigned total = static_cast<unsigned>(program.size() + 2000);
    char figure[16];
    // At the first boundary 501 program bytes have been read, and the rest of the program is taken
    // off the total. With a program of exactly 1000 bytes this would be (3000 - 499) * 100 / 3000
    // = 83.
    std::snprintf(figure, sizeof figure, "\b\b\b%3u", (total - (static_cast<unsigned>(program.size()) - 501)) * 100 / total);
    EXPECT_NE(output().find(figure), std::string::npos) << figure;
    EXPECT_NE(output().find("\b\b\b100\n"), std::string::npos);
    EXPECT_EQ(row(1), "Copying 'PROG      ' to 'C:\\\\P.TXT' : 100% complete");
}

TEST_F(BasicListing, LineNumberAbove9999StopsAndKeepsWhatWasListed)
{
    Bytes program = concat({basic_line(10, {0xFE, 0x0D}), basic_line(10000, {0xFE, 0x0D})});
    files->add_basic(1, "PROG", program);
    keys(" ");
    EXPECT_EQ(copy(1, "P.TXT"), -1);
    EXPECT_NE(output().find("\n\nLine numbers cannot exceed 9999.\nPress any key.\n"), std::string::npos);
    EXPECT_EQ(pc_text("P.TXT"), "10 RETURN \n");
    // The queued space must have been taken by "Press any key"; a key left over would mean the
    // prompt never waited.
    EXPECT_FALSE(con->keys_left());
}

TEST_F(BasicListing, LineLongerThanTheProgramEndsWithEndOfFile)
{
    Bytes program = basic_line(10, {0xFE, 0x0D});
    program[2] = 40; // the body claims 40 bytes; the program holds 2
    // With 100 bytes of variables behind it, the file does hold the 40 bytes claimed. The error
    // therefore has to come from the program length, not from the end of the file's data.
    files->add_basic(1, "PROG", program, 100);
    keys(" ");
    EXPECT_EQ(copy(1, "P.TXT"), -1);
    EXPECT_NE(output().find("\nEnd of file!\nPress any key."), std::string::npos);
    EXPECT_EQ(output().find("\b\b\b100"), std::string::npos);
}

TEST_F(BasicListing, ProgramLengthBeyondTheTotalKeepsTheFigureInRange)
{
    Bytes program;
    for (unsigned n = 1; program.size() < 1200; ++n) {
        Bytes l = basic_line(n, {0xE4, "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyy", 0x0D});
        program.insert(program.end(), l.begin(), l.end());
    }
    uint8_t *e = files->add_basic(1, "PROG", program);
    // This changes the directory entry after add_basic has filled it; the header in the first data
    // sector keeps the true length. The program is now longer than the total, so an unsigned
    // subtraction could wrap and print a huge percentage.
    put16(e + entry::LENGTH, 100); // a damaged total, below the program length
    EXPECT_EQ(copy(1, "P.TXT"), 0);
    // Every figure printed fits its three places.
    const std::string &out = output();
    int figures = 0;
    // The search moves on by one character, so a longer run of backspaces matches several times.
    // The check below skips a match until its three backspaces are the last of the run and a
    // figure follows.
    for (size_t at = out.find("\b\b\b"); at != std::string::npos; at = out.find("\b\b\b", at + 1)) {
        if (out[at + 3] == '\b')
            continue;
        std::string figure = out.substr(at + 3, 3);
        EXPECT_LE(std::stoi(figure), 100) << figure;
        // Three characters alone could hide a longer number, as 1005 would be read as 100. A digit
        // in the fourth place gives it away.
        EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(out[at + 6]))) << figure;
        ++figures;
    }
    // Guards against a loop that found nothing to check. Just over 1200 bytes and the 9-byte
    // header take three sectors, which gives two boundaries and the closing 100.
    EXPECT_GE(figures, 3);
}

} // namespace
