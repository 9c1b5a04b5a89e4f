// tarnwick rm: the image it leaves is the one the utilities' erase leaves;
// patterns, and the refusals: no such file, a write-protected image, an
// image in use.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "cli_run.h"
#include "sample_disks.h"

namespace {

class Rm : public CliRun {
protected:
    void SetUp() override
    {
        CliRun::SetUp();
        if (!program.empty())
            write_image("a.mgt", *sample_disk());
    }
};

// Utilities, erase; hello chosen, then notes (second on the list by then);
// Y to each question; back out of both menus.
const char ERASE_HELLO_AND_NOTES[] = "82\r\x1b[B\rXYY XX";

TEST_F(Rm, LeavesTheImageTheMenuLeaves)
{
    std::vector<std::string> kinds = {"mgt"};
    if (have("dsktrans")) {
        ASSERT_TRUE(shell("dsktrans -itype raw -otype edsk -format mgt800 a.mgt a.edsk"));
        kinds.push_back("edsk");
    }
    for (const std::string &kind : kinds) {
        SCOPED_TRACE(kind);
        copy("a." + kind, "by_menu." + kind);
        copy("a." + kind, "by_rm." + kind);
        Outcome m = menu({"by_menu." + kind}, ERASE_HELLO_AND_NOTES);
        ASSERT_EQ(m.status, 0);
        ASSERT_NE(m.out.find("'notes     ' errased."), std::string::npos);
        Outcome r = tarnwick({"rm", "by_rm." + kind, "hello", "notes"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        EXPECT_NE(difference(read_file("by_rm." + kind), read_file("a." + kind)), "");
        EXPECT_EQ(difference(read_file("by_rm." + kind), read_file("by_menu." + kind)), "");
    }
}

TEST_F(Rm, PatternsEraseEveryMatchOnceAndAnUnmatchedOneFails)
{
    Outcome r = tarnwick({"rm", "a.mgt", "H*", "hello", "zz?", "old"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // An erased file is no longer one to erase.
    EXPECT_EQ(r.err, "tarnwick: a.mgt: zz?: no such file\ntarnwick: a.mgt: old: no such file\n");
    Outcome l = tarnwick({"ls", "a.mgt"});
    EXPECT_EQ(l.out, "  2  game        code           2  start 32768  length 1000\n"
                     "  5  notes       opentype       2  length 700\n"
                     "  6  Scores      numbers        1  length 26\n" "777 free Kbytes\n");
    Outcome erased = tarnwick({"ls", "-l", "a.mgt", "h*", "old"});
    EXPECT_EQ(erased.out, "  1  hello       erased         1\n"
                          "  3  old         erased         2\n"
                          "  7  Hello2      erased         1\n"
                          "777 free Kbytes\n");
}

// No question is asked: the first write fails, the command stops there.
TEST_F(Rm, AWriteProtectedImageFailsAtOnce)
{
    copy("a.mgt", "ro.mgt");
    chmod(path("ro.mgt").c_str(), 0444);
    Outcome r = tarnwick({"rm", "ro.mgt", "*"}, true);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tarnwick: ro.mgt: hello: the image is write-protected\n");
    EXPECT_EQ(difference(read_file("ro.mgt"), read_file("a.mgt")), "");
}

TEST_F(Rm, AnImageInUseByTheMenuIsRefused)
{
    copy("a.mgt", "held.mgt");
    start_menu("held.mgt");
    Outcome r = tarnwick({"rm", "held.mgt", "hello"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tarnwick: held.mgt: in use by another program\n");
    EXPECT_EQ(stop_menu().status, 0);
    EXPECT_EQ(difference(read_file("held.mgt"), read_file("a.mgt")), "");
}

} // namespace
