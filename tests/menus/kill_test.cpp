// A kill -9 at any moment: strace kills the program at its Nth write, for
// N spread over every write a command makes. After a copy onto a .dsk
// image the image is either as it was or as the whole copy makes it
// (every file on it before is intact), and the next start leaves no work
// copy; after a copy to the PC or a pack, the PC file is absent or whole;
// during the write-back to a raw image, the image holds the first files
// of the copy, each whole. A kill at the menu leaves a raw image as the
// command before left it.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_menu.h"
#include "program_run.h"

namespace {

class Kills : public ProgramRun {
protected:
    void put(const std::string &name, const std::string &bytes)
    {
        std::ofstream(work + "/" + name, std::ios::binary) << bytes;
    }
    // A PC file of 9000 bytes of a pattern; its bytes.
    std::string put_sample(const std::string &name)
    {
        std::string data;
        for (int i = 0; i < 9000; ++i)
            data += static_cast<char>(i * 7 + i / 251);
        put(name, data);
        return data;
    }
    static std::vector<std::string> names(const std::map<std::string, std::string> &all)
    {
        std::vector<std::string> n;
        for (const auto &[name, bytes] : all)
            n.push_back(name);
        return n;
    }
    // The calls of `syscall` (as "write(") in a log of strace.
    static int calls_in(const std::string &log, const std::string &syscall)
    {
        int calls = 0;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            calls += line.find(syscall) != std::string::npos;
        return calls;
    }
};

TEST_F(Kills, AKillAtAnyWriteOfADskCopyLeavesTheOldImageOrTheNewAndTheNextStartCleansUp)
{
    if (std::system("command -v strace >/dev/null 2>&1 && command -v dsktrans >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace or dsktrans missing";
    make("blank.mgt", 819200);
    ASSERT_EQ(std::system(("dsktrans -itype raw -otype edsk -format mgt800 '" + work + "/blank.mgt' '" + work +
                           "/e.dsk' >/dev/null 2>&1")
                              .c_str()),
              0);
    std::remove((work + "/blank.mgt").c_str());
    put("a.txt", "first file\n");
    put("b.txt", "second file\n");
    std::string third;
    for (int i = 0; i < 2000; ++i)
        third += std::to_string(i) + "\n";
    put("c.txt", third);
    ASSERT_EQ(run({"e.dsk"}, "3a.txt\rFIRST\rX 3b.txt\rSECOND\rX X").status, 0);
    const std::string before = file(work + "/e.dsk");
    ASSERT_NE(before.find("first file"), std::string::npos);
    ASSERT_NE(before.find("second file"), std::string::npos);

    // The copy under test, once whole, and once traced for its writes.
    const std::string keys = "3c.txt\rTHIRD\rX X";
    ASSERT_EQ(run({"e.dsk"}, keys).status, 0);
    const std::string after = file(work + "/e.dsk");
    ASSERT_NE(after.find("THIRD     "), std::string::npos);
    ASSERT_NE(after.find("first file"), std::string::npos);
    ASSERT_NE(after.find("second file"), std::string::npos);
    put("e.dsk", before);
    const std::string log = scratch + "/writes";
    ASSERT_EQ(run({"e.dsk"}, keys, Launch().under_command({"strace", "-f", "-qq", "-o", log, "-e", "trace=write"})).status, 0);
    const int writes = calls_in(log, "write(");
    ASSERT_GT(writes, 20);
    const auto files_before = names(files());

    std::vector<int> points;
    for (int n = 1; n < writes; n += std::max(1, writes / 40))
        points.push_back(n);
    points.push_back(writes);
    // How often the kill left the old image, the new one, and a work copy
    // for the next start to remove: the points reach both sides of the
    // write-back.
    int old_images = 0, new_images = 0, left_behind = 0;
    for (int n : points) {
        SCOPED_TRACE("killed at write " + std::to_string(n) + " of " + std::to_string(writes));
        put("e.dsk", before);
        Outcome r = run({"e.dsk"}, keys,
                        Launch().under_command({"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=write", "-e",
                                                "inject=write:signal=SIGKILL:when=" + std::to_string(n)}));
        EXPECT_EQ(r.status, 128 + SIGKILL);
        const std::string image = file(work + "/e.dsk");
        EXPECT_TRUE(image == before || image == after);
        old_images += image == before;
        new_images += image == after;
        left_behind += names(files()) != files_before;
        r = run({"e.dsk"}, "X");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(names(files()), files_before);
        EXPECT_EQ(names(files_in(scratch + "/tmp")), std::vector<std::string>{});
        EXPECT_EQ(file(work + "/e.dsk"), image);
    }
    EXPECT_GT(old_images, 0);
    EXPECT_GT(new_images, 0);
    EXPECT_GT(left_behind, 0);
}

TEST_F(Kills, AKillAtAnyWriteOfACopyToThePcOrAPackLeavesThePcFileWholeOrAbsent)
{
    if (std::system("command -v strace >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace missing";
    make("d.mgt", 819200);
    const std::string data = put_sample("c.bin");
    ASSERT_EQ(run({"d.mgt"}, "3c.bin\rCODE\rX X").status, 0);
    const struct {
        const char *what, *keys, *name;
    } commands[] = {
        {"copy to the PC", "2\rxOUT.BIN\rX X", "OUT.BIN"},
        {"pack", "5\rxOUT.PAK\r X", "OUT.PAK"},
    };
    for (const auto &c : commands) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(run({"d.mgt"}, c.keys).status, 0);
        const std::string whole = file(work + "/" + c.name);
        ASSERT_GT(whole.size(), data.size() / 2);
        std::remove((work + "/" + c.name).c_str());
        const std::string log = scratch + "/writes";
        ASSERT_EQ(run({"d.mgt"}, c.keys, Launch().under_command({"strace", "-f", "-qq", "-o", log, "-e", "trace=write"}))
                      .status,
                  0);
        std::remove((work + "/" + c.name).c_str());
        const int writes = calls_in(log, "write(");
        ASSERT_GT(writes, 5);
        int absent = 0, present = 0;
        for (int n = 1; n <= writes; ++n) {
            SCOPED_TRACE("killed at write " + std::to_string(n) + " of " + std::to_string(writes));
            Outcome r = run({"d.mgt"}, c.keys,
                            Launch().under_command({"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=write", "-e",
                                                    "inject=write:signal=SIGKILL:when=" + std::to_string(n)}));
            EXPECT_EQ(r.status, 128 + SIGKILL);
            const auto all = files();
            auto it = all.find(c.name);
            if (it == all.end()) {
                ++absent;
            } else {
                ++present;
                EXPECT_EQ(it->second, whole);
            }
            std::remove((work + "/" + c.name).c_str());
        }
        EXPECT_GT(absent, 0);
    }
}

// The files of a copy, onto a blank disk and over files of the same
// names, after a kill at each write of the write-back: the first few are
// the new ones and the others as they were (absent on the blank disk),
// each whole.
TEST_F(Kills, AKillAtAnyWriteOfARawImageWriteBackLeavesTheFirstFilesOfTheCopyNewAndTheOthersAsTheyWere)
{
    if (std::system("command -v strace >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace missing";
    // Three files of a few tracks each; the first two have their entries
    // in one directory sector, written once for each.
    const std::vector<std::string> names = {"a.bin", "b.bin", "c.bin"};
    auto contents = [](size_t f, size_t size) {
        std::string data;
        for (size_t i = 0; i < size; ++i)
            data += static_cast<char>(i * 13 + f * 101 + i / 253);
        return data;
    };
    const std::string got_dir = scratch + "/got";
    ASSERT_EQ(mkdir(got_dir.c_str(), 0755), 0);
    for (bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "over files of the same names" : "onto a blank disk");
        make("d.mgt", 819200);
        std::vector<std::string> args = {"put", "d.mgt"};
        args.insert(args.end(), names.begin(), names.end());
        std::vector<std::string> old(names.size()), fresh(names.size());
        for (size_t f = 0; f < names.size(); ++f) {
            fresh[f] = contents(f, 12000);
            if (replacing) {
                old[f] = contents(f + 7, 9000);
                put(names[f], old[f]);
            }
        }
        if (replacing) {
            ASSERT_EQ(run(args).status, 0);
            args.push_back("--force");
        }
        const std::string before = file(work + "/d.mgt");
        for (size_t f = 0; f < names.size(); ++f)
            put(names[f], fresh[f]);
        const std::string log = scratch + "/writes";
        ASSERT_EQ(
            run(args, "", Launch().under_command({"strace", "-f", "-qq", "-o", log, "-e", "trace=pwrite64"})).status, 0);
        const int writes = calls_in(log, "pwrite64(");
        ASSERT_GT(writes, 6);
        std::vector<size_t> new_files;
        for (int n = 1; n <= writes; ++n) {
            SCOPED_TRACE("killed at write " + std::to_string(n) + " of " + std::to_string(writes));
            put("d.mgt", before);
            Outcome r = run(args, "",
                            Launch().under_command({"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=pwrite64",
                                                    "-e", "inject=pwrite64:signal=SIGKILL:when=" + std::to_string(n)}));
            EXPECT_EQ(r.status, 128 + SIGKILL);
            for (const auto &[name, bytes] : files_in(got_dir))
                std::remove((got_dir + "/" + name).c_str());
            r = run({"get", "d.mgt", "*", "-d", got_dir});
            const auto got = files_in(got_dir);
            // Every file listed comes off whole (a blank disk has none).
            EXPECT_EQ(r.status, got.empty() ? 1 : 0) << r.err;
            size_t k = 0;
            while (k < names.size() && got.count(names[k]) && got.at(names[k]) == fresh[k])
                ++k;
            for (size_t f = k; f < names.size(); ++f) {
                SCOPED_TRACE(names[f]);
                EXPECT_EQ(got.count(names[f]), replacing ? 1u : 0u);
                if (replacing && got.count(names[f])) {
                    EXPECT_EQ(got.at(names[f]), old[f]);
                }
            }
            new_files.push_back(k);
        }
        // The kills fell before the first file, between the files and
        // before the last entry.
        EXPECT_EQ(new_files.front(), 0u);
        EXPECT_EQ(new_files.back(), names.size() - 1);
        EXPECT_NE(std::find(new_files.begin(), new_files.end(), 1u), new_files.end());
        std::remove((work + "/d.mgt").c_str());
    }
}

TEST_F(Kills, AKillAtTheMenuLeavesARawImageAsTheCommandBeforeLeftIt)
{
    put_sample("c.bin");
    make("d.mgt", 819200);
    const std::string blank = file(work + "/d.mgt");
    const std::string copy = "3c.bin\rCODE\rX ";
    ASSERT_EQ(run({"d.mgt"}, copy + "X").status, 0);
    const std::string copied = file(work + "/d.mgt");
    ASSERT_NE(copied, blank);
    put("d.mgt", blank);
    int keys;
    pid_t pid = start({"d.mgt"}, keys);
    ASSERT_EQ(write(keys, copy.data(), copy.size()), static_cast<ssize_t>(copy.size()));
    EXPECT_TRUE(wait_for_output("0 failed.\nPress any key." + menu()));
    kill(pid, SIGKILL);
    Outcome r = finish(pid);
    close(keys);
    EXPECT_EQ(r.status, 128 + SIGKILL);
    EXPECT_EQ(file(work + "/d.mgt"), copied);
}

// A kill at every system call that touches the PC folder, of a `get` of
// a new name (made without a name, linked in at the end) and of one that
// replaces a file (a hidden file renamed over it): the name holds the old
// file or the whole new one; the new name's copy never leaves a hidden
// file, and what the replacing copy left goes at its next run.
TEST_F(Kills, AKillAtAnyStepOfAPcFileLeavesOneWholeFileAndNoHiddenOneForANewName)
{
    if (std::system("command -v strace >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace missing";
    make("d.mgt", 819200);
    const std::string data = put_sample("c.bin");
    ASSERT_EQ(run({"put", "d.mgt", "c.bin"}).status, 0);
    const std::string folder = work + "/pcout";
    mkdir(folder.c_str(), 0755);
    const struct {
        const char *what;
        bool replace;
    } cases[] = {{"a new name", false}, {"a replacement", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::map<std::string, std::string> new_files = {{"c.bin", data}};
        auto reset = [&] {
            std::remove((folder + "/c.bin").c_str());
            if (c.replace)
                std::ofstream(folder + "/c.bin") << "old bytes";
        };
        std::vector<std::string> args = {"get", "d.mgt", "c.bin", "-d", "pcout"};
        if (c.replace)
            args.push_back("--force");
        // The calls from the first that names the folder to the last, each
        // as the how-manieth call of its kind (strace counts them so).
        reset();
        const std::string log = scratch + "/calls";
        ASSERT_EQ(run(args, "", Launch().under_command({"strace", "-qq", "-o", log})).status, 0);
        ASSERT_EQ(files_in(folder), new_files);
        std::vector<std::string> points;
        {
            std::map<std::string, int> made;
            std::vector<std::string> all;
            size_t first = 0, last = 0;
            std::ifstream in(log);
            for (std::string line; std::getline(in, line);) {
                const size_t paren = line.find('(');
                if (line.rfind("---", 0) == 0 || line.rfind("+++", 0) == 0 || paren == std::string::npos)
                    continue;
                const std::string call = line.substr(0, paren);
                // The C library's temporary names draw on getrandom() only
                // now and then: not a step of the file, and not one every
                // run makes.
                if (call == "getrandom")
                    continue;
                all.push_back(call + ":signal=SIGKILL:when=" + std::to_string(++made[call]));
                if (call != "execve" && line.find("pcout") != std::string::npos) {
                    first = first ? first : all.size();
                    last = all.size();
                }
            }
            ASSERT_GT(first, 0u);
            points.assign(all.begin() + static_cast<long>(first - 1),
                          all.begin() + static_cast<long>(std::min(last + 1, all.size())));
        }
        // How often a kill left the name's old state, the new file, and a
        // hidden file: the points reach both sides of the link or rename.
        int old_state = 0, new_file = 0, hidden_left = 0;
        for (const std::string &point : points) {
            SCOPED_TRACE("killed at " + point);
            reset();
            Outcome r =
                run(args, "", Launch().under_command({"strace", "-qq", "-o", "/dev/null", "-e", "inject=" + point}));
            EXPECT_EQ(r.status, 128 + SIGKILL);
            auto left = files_in(folder);
            const auto whole = left.find("c.bin");
            if (c.replace) {
                ASSERT_NE(whole, left.end());
            }
            const bool renewed = whole != left.end() && whole->second == data;
            EXPECT_TRUE(renewed || whole == left.end() || (c.replace && whole->second == "old bytes"));
            new_file += renewed;
            old_state += !renewed;
            if (whole != left.end())
                left.erase(whole);
            hidden_left += !left.empty();
            for (const auto &[name, bytes] : left)
                EXPECT_TRUE(c.replace && name.rfind(".c.bin.tarnwick-new-", 0) == 0) << name;
            if (!c.replace)
                continue;
            reset();
            ASSERT_EQ(run(args).status, 0);
            EXPECT_EQ(files_in(folder), new_files);
        }
        EXPECT_GT(old_state, 0);
        EXPECT_GT(new_file, 0);
        EXPECT_EQ(hidden_left > 0, c.replace);
    }
}

} // namespace
