// Menu item 3 end to end: the program, keys on its standard input, stores a
// listing in a disk image file as zmakebas tokenises it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "import_support.h"
#include "support/real_program.h"

namespace {

// A file that cannot be opened gives an empty vector, which the size check on the image then
// catches.
std::vector<uint8_t> read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The sector of a track code in a .mgt image (sides alternating).
size_t mgt_offset(int t, int s) { return ((static_cast<size_t>(t & 0x7F) * 2 + (t >> 7)) * 10 + s - 1) * 512; }

// A temporary directory gets the listing, a blank image and the key file; the program runs there
// through the shell, and the file it stored is read back sector by sector.
TEST(Program, MenuItemThreeStoresAListing)
{
    const std::string bin = program_under_test();
    ASSERT_PROGRAM_UNDER_TEST(bin);
    if (!zmakebas_available())
        GTEST_SKIP() << "needs zmakebas";
    char tmpl[] = "/tmp/tarnwick-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    std::ifstream corpus("tests/fixtures/frompc/corpus_any_case.bas", std::ios::binary);
    ASSERT_TRUE(corpus) << "run from the top of the source tree";
    std::ofstream(dir + "/PROG.BAS", std::ios::binary) << corpus.rdbuf();
    // 80 tracks of two sides with 10 sectors of 512 bytes make 819200. By mgt_offset, track 0x80
    // sector 1 lies at 5120, just after the first side's ten sectors.
    std::ofstream(dir + "/disk.mgt", std::ios::binary) << std::string(819200, '\0');
    std::ofstream(dir + "/keys", std::ios::binary) << "3" "PROG.BAS\r" "PROG\r" "X" "N" " " "X";

    std::string cmd = "cd '" + dir + "' && '" + bin + "' disk.mgt <keys >out 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;

    std::vector<uint8_t> image = read_file(dir + "/disk.mgt");
    ASSERT_EQ(image.size(), 819200u);
    const uint8_t *e = image.data();
    EXPECT_EQ(e[entry::TYPE], KIND_BASIC);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(e + entry::NAME), 10), "PROG      ");
    std::vector<uint8_t> data;
    int t = e[entry::FIRST_TRACK], s = e[entry::FIRST_SECTOR];
    // Each sector carries the track and sector of the next. A link of 0,0 ends the chain, and the
    // entry's sector count stops one that would run on.
    for (unsigned i = 0; i < entry_sectors(e) && (t || s); ++i) {
        const uint8_t *d = image.data() + mgt_offset(t, s);
        data.insert(data.end(), d, d + SECTOR_DATA);
        t = d[LINK_TRACK];
        s = d[LINK_SECTOR];
    }
    ASSERT_GE(data.size(), 9u + get16(e + entry::LENGTH));
    EXPECT_GT(entry_sectors(e), 1u);
    // The 9 bytes before the program are left out of the comparison, and the length cuts off the
    // unused tail of the last sector.
    std::vector<uint8_t> program(data.begin() + 9, data.begin() + 9 + get16(e + entry::LENGTH));
    EXPECT_EQ(program, zmakebas(dir + "/PROG.BAS", dir));
    std::string cleanup = "rm -rf '" + dir + "'";
    EXPECT_EQ(std::system(cleanup.c_str()), 0);
}

} // namespace
