// The program itself on an image file: formatting from the utilities menu.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/real_program.h"

namespace {

std::vector<unsigned char> read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

TEST(EndToEnd, FormattingAnImageFromTheUtilitiesMenu)
{
    const std::string bin = program_under_test();
    ASSERT_PROGRAM_UNDER_TEST(bin);
    char tmpl[] = "/tmp/tarnwick-format-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl, image = dir + "/disk.mgt";
    {
        // An MS-DOS disk full of 0xE5: formatting goes ahead regardless.
        std::vector<char> bytes(819200, '\xE5');
        bytes[0] = '\xEB';
        std::ofstream(image, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // 8 utilities, 1 format, y; then X back to the main menu and X to leave.
    std::string cmd = "cd '" + dir + "' && printf '81yXX' | '" + bin + "' disk.mgt > out.txt 2> err.txt";
    int status = std::system(cmd.c_str());
    EXPECT_EQ(status, 0);
    std::vector<unsigned char> after = read_file(image);
    ASSERT_EQ(after.size(), 819200u);
    EXPECT_EQ(std::count(after.begin(), after.end(), 0), 819200);
    std::vector<unsigned char> out = read_file(dir + "/out.txt");
    std::string text(out.begin(), out.end());
    EXPECT_NE(text.find("Formatting A:\n80 tracks, 10 sectors per track, double sided.\n"), std::string::npos);
    EXPECT_NE(text.find("\rTrack:79 Head:1  99% F\bV"), std::string::npos);
    EXPECT_EQ(text.find("failed"), std::string::npos);
    (void)!std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
