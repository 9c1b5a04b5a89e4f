// Keys from standard input shared by two programs in a row, as
// `(tarnwick A; tarnwick B) < keys` or `... | (tarnwick A; tarnwick B)`:
// the second gets exactly the keys the first did not take, however the
// first ended, and each prints all of its output.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_run.h"

namespace {

class KeyInput : public ProgramRun {
protected:
    struct Result {
        int status1, status2;
        std::string out1, out2; // standard output and error, as one stream
    };
    // Runs the first program (`first`, words for the shell) and then
    // `tarnwick d.mgt` on one standard input holding `keys`: the file
    // itself, or a pipe from it.
    Result run_both(const std::string &first, const std::string &keys, bool from_file)
    {
        std::remove((work + "/OUT.BIN").c_str());
        std::ofstream(scratch + "/keys", std::ios::binary) << keys;
        // The first runs in a subshell of its own, so that the shell's word
        // on a program ended by a signal stays out of its output.
        const std::string pair = "{ (exec " + first + ") >'" + scratch + "/o1' 2>&1; echo $? >'" + scratch +
                                 "/s1'; '" + program + "' d.mgt >'" + scratch + "/o2' 2>&1; echo $? >'" + scratch +
                                 "/s2'; } 2>/dev/null";
        const std::string keys_file = "'" + scratch + "/keys'";
        const std::string line = "cd '" + work + "' && " +
                                 (from_file ? pair + " <" + keys_file : "cat " + keys_file + " | " + pair);
        EXPECT_EQ(std::system(line.c_str()), 0);
        return {std::atoi(file(scratch + "/s1").c_str()), std::atoi(file(scratch + "/s2").c_str()),
                file(scratch + "/o1"), file(scratch + "/o2")};
    }
};

TEST_F(KeyInput, TheSecondProgramGetsTheKeysTheFirstLeftHoweverItEnded)
{
    make("d.mgt", 819200);
    make("other.mgt", 819200);
    make("c.bin", 3000, 'c');
    ASSERT_EQ(run({"d.mgt"}, "3c.bin\rCODE\rX X").status, 0);
    // What the second program prints with its keys, "1 X", alone. The
    // first takes "1Y X" after F2 (Y: the changed disk is taken as it is).
    const std::string listing = run({"d.mgt"}, "1 X").out;
    ASSERT_NE(listing.find("CODE"), std::string::npos);

    const std::string tarnwick = "'" + program + "'";
    const bool have_strace = std::system("command -v strace >/dev/null 2>&1") == 0;
    const struct {
        const char *what;
        std::string first, keys;
        int status1;
        std::string ends1; // how the first program's output ends
        bool needs_strace;
    } cases[] = {
        {"X, after F2 took in another image", tarnwick + " d.mgt", "\x1bOQother.mgt\n1Y X1 X", 0,
         "X) Exit utility.\n", false},
        {"a refused start, which takes no key", tarnwick + " missing.mgt", "1 X", 2,
         "missing.mgt: No such file or directory\n", false},
        // SIGTERM in the middle of a copy to the PC ends the program at its
        // next key wait, the closing tally's.
        // The PC file takes its name by a link, or by a rename where the
        // folder's file system cannot make a file without a name.
        {"a stop signal", "env ASAN_OPTIONS=detect_leaks=0 strace -qq -o /dev/null -e trace=rename,linkat "
                          "-e inject=rename,linkat:signal=SIGTERM:when=1 " + tarnwick + " d.mgt",
         "2\rxOUT.BIN\rX1 X", 128 + 15, "0 failed.\nPress any key.", true},
        {"the end of input (nothing left for the second)", tarnwick + " d.mgt", "1 ", 3,
         "X) Exit utility.\ntarnwick: keyboard input ended\n", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needs_strace && !have_strace)
            continue;
        const Result from_file = run_both(c.first, c.keys, true);
        const Result from_pipe = run_both(c.first, c.keys, false);
        EXPECT_EQ(from_file.status1, c.status1);
        ASSERT_GE(from_file.out1.size(), c.ends1.size());
        EXPECT_EQ(from_file.out1.substr(from_file.out1.size() - c.ends1.size()), c.ends1);
        if (c.status1 == 3) {
            EXPECT_EQ(from_file.status2, 3);
        } else {
            EXPECT_EQ(from_file.status2, 0);
            EXPECT_EQ(from_file.out2, listing);
        }
        // A pipe is read a byte at a time: the same keys reach each program
        // and the same output comes out.
        EXPECT_EQ(from_pipe.status1, from_file.status1);
        EXPECT_EQ(from_pipe.status2, from_file.status2);
        EXPECT_EQ(from_pipe.out1, from_file.out1);
        EXPECT_EQ(from_pipe.out2, from_file.out2);
    }
}

} // namespace
