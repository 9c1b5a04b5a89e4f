// An image file cut short by another program while the program has it
// open: the next access fails, the user is told the image changed size,
// the file is not written back to a size no start takes, and the disk can
// still be changed for another.
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "expected_menu.h"
#include "program_run.h"

namespace {

class ResizedImage : public ProgramRun {};

TEST_F(ResizedImage, TheNextAccessFailsAndTheUserIsTold)
{
    make("d.mgt", 819200);
    make("other.mgt", 819200);
    int keys;
    pid_t pid = start({"d.mgt"}, keys);
    ASSERT_TRUE(wait_for_output(menu()));
    ASSERT_EQ(truncate((work + "/d.mgt").c_str(), 1000), 0);
    // The directory (two key presses for its messages), F2 to another
    // image, and out.
    const std::string typed = "1  \x1bOQother.mgt\nX";
    ASSERT_EQ(write(keys, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    close(keys);
    Outcome r = finish(pid);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("d.mgt changed size on the disk"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("disk not changed"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(file(work + "/d.mgt"), std::string(1000, '\0'));
}

} // namespace
