// The order of a raw image's write-back: a sync that fails (strace makes
// fsync() fail with EIO) after the data of a command leaves the directory
// as it was, so no entry names data that did not reach the disk; and a
// sector that a replaced file gave up is written again only once the
// directory that gave it up is durable.
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_run.h"

namespace {

class WriteOrder : public ProgramRun {
protected:
    void SetUp() override
    {
        ProgramRun::SetUp();
        if (!ready())
            return;
        if (std::system("command -v strace >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "strace missing";
    }
    void put(const std::string &name, const std::string &bytes) const
    {
        std::ofstream(work + "/" + name, std::ios::binary) << bytes;
    }
    static std::string sample(size_t size, int seed)
    {
        std::string data;
        for (size_t i = 0; i < size; ++i)
            data += static_cast<char>(i * 11 + static_cast<size_t>(seed) * 37 + i / 241);
        return data;
    }
    // `args` with the `n`th fsync() failing with EIO.
    Outcome run_failing_sync(const std::vector<std::string> &args, int n)
    {
        return run(args, "",
                   Launch().under_command({"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e",
                                           "inject=fsync:error=EIO:when=" + std::to_string(n)}));
    }
    // The files `get` takes off the disk, each as "NAME=LABEL" with the
    // label of the contents in `known` it has ("?" for others).
    std::string files_on(const std::string &image, const std::map<std::string, std::string> &known)
    {
        const std::string got = scratch + "/got";
        (void)!std::system(("rm -rf '" + got + "' && mkdir '" + got + "'").c_str());
        run({"get", image, "*", "-d", got});
        std::string said;
        for (const auto &[name, bytes] : files_in(got)) {
            std::string label = "?";
            for (const auto &[l, b] : known)
                if (b == bytes)
                    label = l;
            said += (said.empty() ? "" : " ") + name + "=" + label;
        }
        return said;
    }
};

TEST_F(WriteOrder, AFailedSyncOfTheDataLeavesNoEntryForIt)
{
    make("d.mgt", 819200);
    put("a.bin", sample(12000, 1));
    put("b.bin", sample(700, 2));
    Outcome r = run_failing_sync({"put", "d.mgt", "a.bin", "b.bin"}, 1);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tarnwick: d.mgt: Input/output error\n");
    EXPECT_EQ(files_on("d.mgt", {}), "");
    // The directory (cylinders 0 to 3 of side 0, each followed by side 1's
    // track in the file) was never written.
    const std::string image = file(work + "/d.mgt");
    for (size_t cylinder = 0; cylinder < 4; ++cylinder)
        EXPECT_TRUE(image.substr(cylinder * 2 * 5120, 5120) == std::string(5120, '\0')) << "cylinder " << cylinder;
}

TEST_F(WriteOrder, ASectorAReplacedFileGaveUpIsWrittenOnlyAfterTheDirectoryThatGaveItUp)
{
    const std::string old_a = sample(9000, 3), new_a = sample(9000, 4), b = sample(5000, 5);
    // A disk holding the old a.bin, and the new a.bin and b.bin to put.
    auto disk_with_old_a = [&] {
        make("d.mgt", 819200);
        put("a.bin", old_a);
        ASSERT_EQ(run({"put", "d.mgt", "a.bin"}).status, 0);
        put("a.bin", new_a);
        put("b.bin", b);
    };
    // The new a.bin goes after the old one; b.bin into the sectors the old
    // one gives up. A failure at the first sync leaves the old a.bin whole
    // (b.bin never wrote over it); at the second and third the new a.bin
    // is there, and no b.bin.
    const std::map<std::string, std::string> known = {{"old", old_a}, {"new", new_a}, {"b", b}};
    const char *const after[] = {"a.bin=old", "a.bin=new", "a.bin=new"};
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE("sync " + std::to_string(n) + " fails");
        disk_with_old_a();
        Outcome r = run_failing_sync({"put", "d.mgt", "a.bin", "b.bin", "--force"}, n);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(files_on("d.mgt", known), after[n - 1]);
    }
    disk_with_old_a();
    ASSERT_EQ(run({"put", "d.mgt", "a.bin", "b.bin", "--force"}).status, 0);
    EXPECT_EQ(files_on("d.mgt", known), "a.bin=new b.bin=b");
}

} // namespace
