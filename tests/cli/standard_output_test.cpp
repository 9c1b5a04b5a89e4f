// Standard output that cannot be written: told on standard error, and the command fails, whichever it is.
#include <unistd.h>

#include <string>
#include <vector>

#include "cli_run.h"
#include "sample_disks.h"

namespace {

class StandardOutput : public CliRun {};

TEST_F(StandardOutput, AFailedWriteIsToldAndFailsTheCommand)
{
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    write_image("a.mgt", *sample_disk());
    // More than a buffer of standard output holds, written at once.
    write_file("big.bin", std::string(100000, 'b'));
    ASSERT_EQ(tarnwick({"put", "a.mgt", "big.bin"}).status, 0);
    ASSERT_EQ(tarnwick({"pack", "a.mgt", "all.pak", "*"}).status, 0);
    const std::vector<std::string> runs[] = {
        {"ls", "a.mgt"},
        {"ls", "--json", "a.mgt"},
        {"ls", "-l", "a.mgt"},
        {"view", "all.pak"},
        {"check", "a.mgt"},
        {"get", "a.mgt", "game", "-d", "-"},
        {"get", "a.mgt", "big.bin", "-d", "-"},
        {"get", "a.mgt", "game", "--tap", "-"},
        {"ls", "--help"},
        {"--help"},
        {"--version"},
    };
    for (const auto &args : runs) {
        std::string line;
        for (const auto &a : args)
            line += a + " ";
        SCOPED_TRACE(line);
        Outcome r = tarnwick_writing_to("/dev/full", args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "tarnwick: standard output: No space left on device\n");
    }
}

} // namespace
