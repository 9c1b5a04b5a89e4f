// The form the copies offer first: text for plain text only, so that the
// default answers carry any other file both ways unchanged.
#include <gtest/gtest.h>

#include <random>

#include "import_support.h"
#include "menus/copy_to_pc.h"
#include "ops/plain_text.h"

namespace {

TEST(PlainText, OnlyPrintableBytesAndTheLayoutControlsAreText)
{
    struct {
        const char *what;
        std::vector<uint8_t> bytes;
        bool text;
    } cases[] = {
        {"empty", {}, true},
        {"letters, CR LF, TAB, FF", bytes_of("A\tB\r\n\fC\n"), true},
        {"bytes above 0x7F", {0x41, 0xA3, 0xFF, 0x80}, true},
        {"a NUL", {0x41, 0x00, 0x42}, false},
        {"ESC", {0x1B, 0x5B}, false},
        {"the last control below space", {0x1F}, false},
        {"Spectrum INK control", {0x10, 0x02}, false},
        {"vertical tab", {0x0B}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(is_plain_text(c.bytes.data(), c.bytes.size()), c.text);
    }
}

class DefaultForm : public Import {
protected:
    // Menu 3 on one PC file, every answer the default one.
    void copy_in(const std::string &name)
    {
        keys(name + "\r" "\r" "X" " ");
        pc_to_spec(session(), 1);
    }
    // Menu 2 on the first file of the disk, every answer the default one.
    void copy_out()
    {
        keys("\rx" "\r" "X" " ");
        spec_to_pc(session());
    }
};

TEST_F(DefaultForm, BinaryFileComesBackByteForByte)
{
    // Random bytes, and the 5120-byte file of line ends and zeros that the
    // text conversion would shorten.
    std::mt19937 gen(7);
    std::vector<uint8_t> random(5000);
    for (uint8_t &b : random)
        b = static_cast<uint8_t>(gen());
    std::vector<uint8_t> ends(5120);
    for (size_t i = 0; i < ends.size(); ++i)
        ends[i] = i % 256 == 0 ? 0x0D : i % 256 == 1 ? 0x0A : 0;
    for (const auto &data : {random, ends}) {
        new_disk();
        write_pc_file("DATA.BIN", data);
        copy_in("DATA.BIN");
        EXPECT_NE(output().find("2) File is code."), std::string::npos);
        EXPECT_EQ(entry_at(1)[entry::TYPE], KIND_OPENTYPE);
        EXPECT_EQ(file_data(1, static_cast<long>(data.size())), data);
        std::remove(pc_path("DATA.BIN").c_str());
        con->clear_output();
        copy_out();
        EXPECT_NE(output().find("1) File is code."), std::string::npos);
        EXPECT_FALSE(con->keys_left());
        EXPECT_EQ(read_pc_file("DATA.BIN"), data);
    }
}

TEST_F(DefaultForm, TextFileStillGetsTheTextConversion)
{
    write_pc_file("NOTES.TXT", "first line\r\n\tsecond\f\r\n");
    copy_in("NOTES.TXT");
    EXPECT_NE(output().find("2) File is text."), std::string::npos);
    EXPECT_EQ(file_data(1, 20), bytes_of("first line\r\tsecond\f\r"));
    std::remove(pc_path("NOTES.TXT").c_str());
    con->clear_output();
    copy_out();
    EXPECT_NE(output().find("1) File is text."), std::string::npos);
    EXPECT_EQ(read_pc_file("NOTES.TXT"), bytes_of("first line\n\tsecond\f\n"));
}

} // namespace
