// The program's hidden files: their names, and the removal of those whose
// process has ended, and of nothing else.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/hidden_files.h"
#include "platform/listing.h"

namespace {

// The ID of a process that has ended.
pid_t dead_process()
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

TEST(HiddenFiles, NamesAreHiddenBesideTheFileWithTheProcessInThem)
{
    const std::string pid = std::to_string(getpid());
    EXPECT_EQ(hidden_template("/some/dir/game.dsk", "work"), "/some/dir/.game.dsk.tarnwick-work-" + pid + "-XXXXXX");
    EXPECT_EQ(hidden_template("game.dsk", "new"), "./.game.dsk.tarnwick-new-" + pid + "-XXXXXX");
    EXPECT_EQ(hidden_template("/top.mgt", "new"), "/.top.mgt.tarnwick-new-" + pid + "-XXXXXX");
    // A name as long as a name can be still has room for its hidden one.
    const std::string longest(255, 'n');
    const std::string hidden = base_of(hidden_template("/d/" + longest, "new"));
    const std::string tail = ".tarnwick-new-" + pid + "-XXXXXX";
    EXPECT_EQ(hidden, "." + longest.substr(0, 254 - tail.size()) + tail);
    EXPECT_EQ(directory_of("/a/b/c.dsk"), "/a/b");
    EXPECT_EQ(directory_of("/c.dsk"), "/");
    EXPECT_EQ(directory_of("c.dsk"), ".");
    EXPECT_EQ(base_of("/a/b/c.dsk"), "c.dsk");
    EXPECT_EQ(base_of("c.dsk"), "c.dsk");
}

TEST(HiddenFiles, OnlyThoseOfEndedProcessesAreRemoved)
{
    char tmpl[] = "/tmp/tarnwick-hidden-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const std::string dead = std::to_string(dead_process()), alive = std::to_string(getpid());
    struct Case {
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {".game.dsk.tarnwick-work-" + dead + "-a1B2c3", true},
        {".game.dsk.tarnwick-new-" + dead + "-XyZ123", true},
        {".PROG.tarnwick-new-" + dead + "-qwerty", true},
        // A name with the mark in it twice: the last one counts.
        {".x.tarnwick-y.dsk.tarnwick-work-" + dead + "-abcdef", true},
        {".game.dsk.tarnwick-work-" + alive + "-a1B2c3", false},
        {".game.dsk.tarnwick-work-1-a1B2c3", false},
        {"game.dsk.tarnwick-work-" + dead + "-a1B2c3", false},
        {".game.dsk.tarnwick-work-" + dead + "-abc", false},
        {".game.dsk.tarnwick-work-" + dead + "x-abcdef", false},
        {".game.dsk.tarnwick-work--abcdef", false},
        {".game.dsk.tarnwick--" + dead + "-abcdef", false},
        {".game.dsk.other-work-" + dead + "-abcdef", false},
        {"game.dsk", false},
    };
    for (const auto &c : cases)
        std::ofstream(dir + "/" + c.name) << "x";
    // A directory with such a name stays.
    const std::string folder = ".d.dsk.tarnwick-work-" + dead + "-folder";
    ASSERT_EQ(mkdir((dir + "/" + folder).c_str(), 0755), 0);
    remove_stale_hidden_files(dir);
    std::vector<std::string> left = {folder};
    for (const auto &c : cases)
        if (!c.removed)
            left.push_back(c.name);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(names_in(dir), left);
    (void)!std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
