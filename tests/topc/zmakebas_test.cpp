// A program tokenised by zmakebas lists as the text it was made from.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "topc_fixture.h"

namespace {

class ZmakebasListing : public TopcTest {};

std::string read_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of a listing with every line number raised by `by`.
std::string renumbered(const std::string &text, unsigned by)
{
    std::istringstream in(text);
    std::string out, line;
    while (std::getline(in, line)) {
        size_t space = line.find(' ');
        out += std::to_string(std::stoul(line.substr(0, space)) + by) + line.substr(space) + "\n";
    }
    return out;
}

TEST_F(ZmakebasListing, ListsAsTheSourceText)
{
    if (std::system("command -v zmakebas >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "zmakebas is not installed";
    std::string source = read_text("tests/fixtures/topc/roundtrip.bas");
    std::string listing = read_text("tests/fixtures/topc/roundtrip.txt");
    ASSERT_FALSE(source.empty());

    // Five copies of the program one after another, so the listing runs
    // over several sectors.
    std::string big_source, big_listing;
    for (unsigned k = 0; k < 5; ++k) {
        big_source += renumbered(source, 1000 * k);
        big_listing += renumbered(listing, 1000 * k);
    }
    write_pc_file("prog.bas", big_source);
    std::string cmd = "zmakebas -r -o '" + pc_path("prog.raw") + "' '" + pc_path("prog.bas") + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    Bytes program = read_pc_file("prog.raw");
    ASSERT_GT(program.size(), 3u * 510);

    // Through menu item 2: choose the file, name its PC file.
    files->add_basic(1, "ROUNDTRIP", program, 50);
    keys("\rxPROG.TXT\r" " ");
    spec_to_pc(session());
    EXPECT_EQ(pc_text("PROG.TXT"), big_listing);
    EXPECT_FALSE(con->keys_left());
}

} // namespace
