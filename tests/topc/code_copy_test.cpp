// Code and opentype copies: the details menu, raw, text and Astrum source.
#include <unistd.h>

#include "formats/codec_bytes.h"
#include "topc_fixture.h"

namespace {

class CodeCopy : public TopcTest {};

Bytes every_byte(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return b;
}

TEST_F(CodeCopy, DetailsMenuStartsAsCodeForCodeAndCopiesRaw)
{
    Bytes code = every_byte(1500);
    files->add_code(1, "CODE", code);
    keys("q\x1b[AX"); // keys outside the menu's list are ignored
    EXPECT_EQ(copy(1, "C.BIN"), 0);
    EXPECT_EQ(read_pc_file("C.BIN"), code);
    EXPECT_NE(output().find("Select details for 'CODE      '\n\n1) File is code.\n2) File is not Astrum file.\n"
                            "S) Skip this file.\nX) Continue.\n\n"),
              std::string::npos);
}

TEST_F(CodeCopy, BinaryOpentypeStartsAsCodeAndSeventyThousandBytesCopyFromByteZero)
{
    Bytes data = every_byte(70000);
    uint8_t *e = files->add_opentype(1, "BIG", data);
    ASSERT_EQ(e[entry::OPEN_LEN_16], 1);
    ASSERT_EQ(get16(e + entry::LENGTH), 4464);
    keys("x"); // the default for data that are not plain text: raw bytes
    EXPECT_EQ(copy(1, "BIG.DAT"), 0);
    EXPECT_EQ(read_pc_file("BIG.DAT"), data);
    EXPECT_EQ(output().find("1) File is text.\n"), std::string::npos);
    EXPECT_NE(output().find("1) File is code.\n"), std::string::npos);
}

TEST_F(CodeCopy, TextModeTurnsOnlyEnterIntoLineFeed)
{
    Bytes data = every_byte(3000);
    files->add_opentype(1, "TEXT", data);
    keys("1X"); // text on: the data are not plain text
    EXPECT_EQ(copy(1, "T.TXT"), 0);
    Bytes expected = data;
    for (uint8_t &b : expected)
        if (b == 0x0D)
            b = 0x0A;
    EXPECT_EQ(read_pc_file("T.TXT"), expected);
}

TEST_F(CodeCopy, AstrumSource)
{
    const std::string source = "LABEL LD A,1 ;COMMENT\r; a comment  line\r LD B,2\r\rafter the end";
    struct {
        const char *what;
        const char *keys;
        std::string expected;
    } cases[] = {
        // 2 on a code file sets text along with Astrum.
        {"Astrum as text", "2X", "LABEL\tLD\tA,1 ;COMMENT\n; a comment  line\n\tLD\tB,2\n\nafter\tthe\tend"},
        // With text cleared the lines keep 0x0D, and 0x0D 0x0D ends the copy.
        {"Astrum with its line ends", "21X", "LABEL\tLD\tA,1 ;COMMENT\r; a comment  line\r\tLD\tB,2\r\r"},
        {"text alone", "1X", "LABEL LD A,1 ;COMMENT\n; a comment  line\n LD B,2\n\nafter the end"},
    };
    unsigned n = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        files->add_code(n, "SRC", bytes_of(source));
        keys(c.keys);
        EXPECT_EQ(copy(n, "SRC.TXT"), 0);
        EXPECT_EQ(pc_text("SRC.TXT"), c.expected);
        EXPECT_FALSE(con->keys_left());
        std::remove(pc_path("SRC.TXT").c_str());
        ++n;
    }
    EXPECT_NE(output().find("2) File is Astrum file.\n"), std::string::npos);
}

TEST_F(CodeCopy, SkipWritesNothing)
{
    files->add_code(1, "CODE", every_byte(100));
    keys("1s");
    EXPECT_EQ(copy(1, "C.BIN"), 0);
    EXPECT_FALSE(pc_file_exists("C.BIN"));
    EXPECT_EQ(output().find("Copying"), std::string::npos);
}

TEST_F(CodeCopy, EmptyCodeFileGivesEmptyPcFile)
{
    files->add_code(1, "NOTHING", {});
    keys("X");
    EXPECT_EQ(copy(1, "N.BIN"), 0);
    EXPECT_TRUE(pc_file_exists("N.BIN"));
    EXPECT_TRUE(read_pc_file("N.BIN").empty());
}

} // namespace
