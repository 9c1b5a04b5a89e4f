// Two programs on one image: while one has it open, another start on it
// is refused, and what the first writes is whole.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_menu.h"
#include "program_run.h"

namespace {

class TwoPrograms : public ProgramRun {
protected:
    // A blank raw image, and the same disk as an EDSK image made from it by
    // dsktrans.
    void make_images()
    {
        make("d.mgt", 819200);
        ASSERT_EQ(std::system(("dsktrans -itype raw -otype edsk -format mgt800 '" + work + "/d.mgt' '" + work +
                               "/e.dsk' >/dev/null 2>&1")
                                  .c_str()),
                  0);
    }
};

TEST_F(TwoPrograms, SecondStartOnAnImageInUseIsRefusedAndTheFirstImportIsWhole)
{
    if (std::system("command -v dsktrans >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "dsktrans missing";
    make_images();
    make("other.mgt", 819200);
    std::ofstream(work + "/prog.txt") << "10 PRINT \"HI\"\n";
    for (const std::string image : {"d.mgt", "e.dsk"}) {
        SCOPED_TRACE(image);
        const std::string before = file(work + "/" + image);
        int keys;
        pid_t first = start({image}, keys, Launch().tagged("1"));
        ASSERT_TRUE(wait_for_output(menu(), "1"));

        struct Second {
            std::vector<std::string> args;
            bool read_only;
        };
        const Second seconds[] = {
            {{image}, false},
            {{"-b", image, "other.mgt"}, false},
            // Read-only to it: a reader is refused too while the image is
            // being written.
            {{image}, true},
        };
        for (const auto &s : seconds) {
            ASSERT_EQ(chmod((work + "/" + image).c_str(), s.read_only ? 0444 : 0644), 0);
            Outcome r = run(s.args, "X", Launch().obeying_permissions(s.read_only).tagged("2"));
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "tarnwick: " + image + ": in use by another program\n");
        }
        ASSERT_EQ(chmod((work + "/" + image).c_str(), 0644), 0);
        EXPECT_EQ(file(work + "/" + image), before);

        // The first goes on: a text file is copied onto the disk.
        const std::string typed = "3prog.txt\rPROG\rX X";
        ASSERT_EQ(write(keys, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
        close(keys);
        Outcome r = finish(first, "1");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        std::string after = file(work + "/" + image);
        EXPECT_NE(after.find("PROG      "), std::string::npos);
        EXPECT_NE(after.find("10 PRINT \"HI\""), std::string::npos);

        // Once the first has ended, the image is free again.
        r = run({image}, "X");
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

} // namespace
