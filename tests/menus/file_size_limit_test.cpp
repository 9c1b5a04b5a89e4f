// Under a file size limit (ulimit -f) a write past it fails with EFBIG and
// is reported as any failed write: the program is not ended by SIGXFSZ,
// and leaves no truncated file.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "program_run.h"

namespace {

class FileSizeLimit : public ProgramRun {};

TEST_F(FileSizeLimit, ACopyToThePcPastTheLimitIsReportedAndRemoved)
{
    make("d.mgt", 819200);
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += std::to_string(i) + "\n";
    std::ofstream(work + "/big.txt") << text;
    ASSERT_EQ(run({"d.mgt"}, "3big.txt\rBIG\rX X").status, 0);
    std::remove((work + "/big.txt").c_str());
    const auto before = files();

    // The image is only read; the PC file passes the limit of 4096 bytes.
    Outcome r = run({"d.mgt"}, "2\rXBIG.TXT\rX   XX", Launch().limit_file_size(4096));
    EXPECT_EQ(r.status, 0) << r.err;
    // The directory is shown as "C:\\" and the empty name of the root.
    EXPECT_NE(r.out.find("Cannot write to 'C:\\\\BIG.TXT': File too large."), std::string::npos) << r.out;
    EXPECT_EQ(files(), before);
}

TEST_F(FileSizeLimit, ADskImageWhoseWorkCopyPassesTheLimitIsRefusedAtStart)
{
    if (std::system("command -v dskform >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "dskform missing";
    ASSERT_EQ(std::system(("dskform -type edsk -format mgt800 '" + work + "/e.dsk' >/dev/null 2>&1").c_str()), 0);
    const auto before = files();
    Outcome r = run({"e.dsk"}, "X", Launch().limit_file_size(100 * 1024));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tarnwick: e.dsk: File too large\n");
    EXPECT_EQ(files(), before);
}

} // namespace
