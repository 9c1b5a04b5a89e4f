// An image file cut short by another program while the program has it
// open: the next access fails, the user is told the image changed size,
// the file is not written back to a size no start takes, and the disk can
// still be changed for another.
#include <unistd.h>

#include <cstdio>
#include <fstream>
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

// The image removed, or replaced by another file under its name, while
// the menu has it open: menu 3's copy fails instead of going to a file
// that no longer has the name, nothing is written, and the user is told.
TEST_F(ResizedImage, ARemovedOrReplacedImageIsNotWrittenAndTheUserIsTold)
{
    const struct {
        const char *what;
        bool replaced;
    } cases[] = {{"was removed from the disk", false}, {"was replaced on the disk by another file", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        make("d.mgt", 819200);
        make("other.mgt", 819200);
        std::ofstream(work + "/a.txt") << "a file to copy\n";
        int keys;
        pid_t pid = start({"d.mgt"}, keys);
        ASSERT_TRUE(wait_for_output(menu()));
        ASSERT_EQ(c.replaced ? rename((work + "/other.mgt").c_str(), (work + "/d.mgt").c_str())
                             : unlink((work + "/d.mgt").c_str()),
                  0);
        const std::string typed = "3a.txt\rFIRST\rX     X";
        ASSERT_EQ(write(keys, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
        close(keys);
        Outcome r = finish(pid);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(std::string("d.mgt ") + c.what), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("1 file copied"), std::string::npos) << r.out;
        if (c.replaced)
            EXPECT_EQ(file(work + "/d.mgt"), std::string(819200, '\0'));
        else
            EXPECT_EQ(access((work + "/d.mgt").c_str(), F_OK), -1);
    }
}

} // namespace
