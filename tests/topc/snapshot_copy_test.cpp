// Snapshots through menu item 2: the form question, names, complete PC files.
#include <cstdlib>

#include "topc_fixture.h"

namespace {

class SnapshotCopy : public TopcTest {
protected:
    // A snapshot entry: the memory image, and SP in entry bytes 240-241.
    uint8_t *add_snapshot(unsigned n, uint8_t type, const char *name, const Bytes &image, uint16_t sp)
    {
        uint8_t *e = files->add_file(n, type, name, image);
        for (int i = 220; i < 240; ++i)
            e[i] = static_cast<uint8_t>(i);
        put16(e + 240, sp);
        return e;
    }
};

Bytes image_of(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>((i * 13) ^ (i >> 9));
    return b;
}

TEST_F(SnapshotCopy, SnapshotsAmongOtherFiles)
{
    Bytes image48 = image_of(49152);
    Bytes image128 = image_of(131073);
    image128[0] = 0x10; // port: bank 0 paged, ROM 1
    add_snapshot(1, KIND_SNAP48, "GAME48", image48, 0xFFF0);
    add_snapshot(2, KIND_SNAP48, "NOSTACK", image48, 0x3000);
    add_snapshot(3, KIND_SNAP128, "GAME128", image128, 0xBFF0);
    files->add_basic(4, "PROG", basic_line(10, {0xFE, 0x0D}));
    keys("\r\r\r\rx"
         "A.BIN\r2"  // 48K as .SNA
         "B\r1 "     // the export ends with its own message
         "C.SNA\r"   // 128K is always .Z80
         "D.TXT\r" " ");
    spec_to_pc(session());
    EXPECT_FALSE(con->keys_left());
    // B's export ended with its own message: a failure the copy goes on after.
    EXPECT_NE(output().find("\n3 files copied, 0 skipped, 1 failed.\nPress any key."), std::string::npos);

    // The .SNA: 27 header bytes, then the 48K image as it is.
    Bytes sna = read_pc_file("A.SNA");
    ASSERT_EQ(sna.size(), 27u + 49152u);
    EXPECT_TRUE(std::equal(image48.begin(), image48.end(), sna.begin() + 27));
    EXPECT_EQ(get16(&sna[23]), 0xFFF0 + 4);

    EXPECT_NE(output().find("\nCould not retreive vital Register data.\nPress any key.\n"), std::string::npos);
    EXPECT_FALSE(pc_file_exists("B.Z80"));

    Bytes z80 = read_pc_file("C.Z80");
    ASSERT_GT(z80.size(), 55u);
    EXPECT_EQ(get16(&z80[30]), 23);
    EXPECT_EQ(z80[35], 0x10);
    EXPECT_FALSE(pc_file_exists("C.SNA"));

    EXPECT_EQ(pc_text("D.TXT"), "10 RETURN \n");
}

// snapconv turns the .Z80 the copy wrote into a .SNA whose memory is the
// +D/DISCiPLE image.
TEST_F(SnapshotCopy, Z80OfA48KSnapshotHoldsItsMemory)
{
    if (std::system("command -v snapconv >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "snapconv is not installed";
    Bytes image = image_of(49152);
    add_snapshot(1, KIND_SNAP48, "GAME48", image, 0xFFF0);
    keys("\rxGAME\r1" " ");
    spec_to_pc(session());
    ASSERT_TRUE(pc_file_exists("GAME.Z80"));
    std::string cmd = "snapconv '" + pc_path("GAME.Z80") + "' '" + pc_path("back.sna") + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    Bytes sna = read_pc_file("back.sna");
    ASSERT_EQ(sna.size(), 27u + 49152u);
    // The six stack bytes too: snapconv puts the PC back where it was.
    EXPECT_TRUE(std::equal(image.begin(), image.end(), sna.begin() + 27));
}

} // namespace
