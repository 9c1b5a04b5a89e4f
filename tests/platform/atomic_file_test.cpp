// A file written whole or not at all: nothing under the name until
// commit, the old file kept until then, the hidden file gone either way,
// and failures (no room to make it, a file size limit, a name that cannot
// be taken) reported with the name left as it was.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "platform/file_size_cap.h"
#include "platform/image_lock.h"
#include "libc_faults.h"
#include "platform/listing.h"
#include "support/file_permissions.h"

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/tarnwick-atomic-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { (void)!std::system(("chmod -R u+w '" + dir + "'; rm -rf '" + dir + "'").c_str()); }

    std::string path(const std::string &name) const { return dir + "/" + name; }
    static std::string content(const std::string &p)
    {
        std::ifstream in(p, std::ios::binary);
        return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<none>";
    }
    static mode_t mode_of(const std::string &p)
    {
        struct stat st;
        return stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    std::vector<std::string> names() const { return names_in(dir); }
    std::string dir;
};

TEST_F(AtomicFileTest, ALinkToADeviceIsWrittenInPlaceAndTheDeviceStays)
{
    // Renaming a new file over the link's target would replace the device
    // node itself.
    for (const char *device : {"/dev/null", "/dev/full"}) {
        SCOPED_TRACE(device);
        const std::string link = path(std::string("to") + (device + 5));
        ASSERT_EQ(::symlink(device, link.c_str()), 0);
        {
            AtomicFile f(link);
            ASSERT_NE(f.stream(), nullptr);
            std::fputs("bytes", f.stream());
            bool full = std::string(device) == "/dev/full";
            EXPECT_EQ(f.commit(), !full);
            if (full) {
                EXPECT_EQ(f.error_number(), ENOSPC);
            }
        }
        struct stat st;
        ASSERT_EQ(::stat(device, &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    // No hidden file is left beside the links.
    EXPECT_EQ(names(), (std::vector<std::string>{"tofull", "tonull"}));
}

TEST_F(AtomicFileTest, ANewFileAppearsOnlyAtCommitWithTheUsualMode)
{
    const std::string p = path("NEW.TXT");
    {
        AtomicFile f(p);
        ASSERT_NE(f.stream(), nullptr) << f.error_number();
        // Hidden, beside the name, with this process's ID in its name.
        EXPECT_EQ(f.temporary().rfind(dir + "/.NEW.TXT.tarnwick-new-" + std::to_string(getpid()) + "-", 0), 0u)
            << f.temporary();
        std::fputs("first line\n", f.stream());
        std::fflush(f.stream());
        EXPECT_EQ(content(p), "<none>");
        ASSERT_TRUE(f.commit()) << f.error_number();
        EXPECT_EQ(content(p), "first line\n");
    }
    EXPECT_EQ(names(), std::vector<std::string>{"NEW.TXT"});
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(mode_of(p), 0666 & ~mask);
}

TEST_F(AtomicFileTest, WhatAKilledWriterLeftInTheDirectoryGoes)
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    std::ofstream(path(".HALF.TXT.tarnwick-new-" + std::to_string(pid) + "-abcdef")) << "half";
    AtomicFile f(path("OTHER.TXT"));
    ASSERT_NE(f.stream(), nullptr);
    EXPECT_EQ(names().size(), 1u);
    EXPECT_EQ(names()[0].rfind(".OTHER.TXT.tarnwick-new-", 0), 0u);
}

// The folder is cleaned at the first file of a run there, not at every
// file: what a process that ended since left stays for the next run.
TEST_F(AtomicFileTest, EachFolderIsCleanedOnceARun)
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    const std::string left = ".HALF.TXT.tarnwick-new-" + std::to_string(pid) + "-abcdef";
    std::ofstream(path(left)) << "half";
    {
        AtomicFile first(path("ONE.TXT"));
        ASSERT_TRUE(first.commit());
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"ONE.TXT"}));
    std::ofstream(path(left)) << "half";
    {
        AtomicFile second(path("TWO.TXT"));
        ASSERT_TRUE(second.commit());
    }
    EXPECT_EQ(names(), (std::vector<std::string>{left, "ONE.TXT", "TWO.TXT"}));
}

TEST_F(AtomicFileTest, AReplacedFileStaysUntilCommitAndLeavesItsMode)
{
    const std::string p = path("OLD.BIN");
    std::ofstream(p) << "old bytes";
    ASSERT_EQ(chmod(p.c_str(), 0640), 0);
    AtomicFile f(p);
    ASSERT_NE(f.stream(), nullptr);
    std::fputs("new", f.stream());
    std::fflush(f.stream());
    EXPECT_EQ(content(p), "old bytes");
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(content(p), "new");
    EXPECT_EQ(mode_of(p), 0640u);
    EXPECT_EQ(names(), std::vector<std::string>{"OLD.BIN"});
}

TEST_F(AtomicFileTest, APcFileNeverReplacesAnOpenImage)
{
    const std::string p = path("DISK.MGT");
    std::ofstream(p) << "image bytes";
    for (bool exclusive : {false, true}) {
        SCOPED_TRACE(exclusive);
        std::string error;
        auto lock = ImageLock::take(p, exclusive, error);
        ASSERT_NE(lock, nullptr) << error;
        AtomicFile pc(p, AtomicFile::Sync::RenameOnly);
        EXPECT_EQ(pc.stream(), nullptr);
        EXPECT_EQ(pc.error_number(), EBUSY);
        // The image's own replacement is still made.
        AtomicFile image(p, AtomicFile::Sync::Durable);
        EXPECT_NE(image.stream(), nullptr);
    }
    EXPECT_EQ(content(p), "image bytes");
    AtomicFile closed(p, AtomicFile::Sync::RenameOnly);
    EXPECT_NE(closed.stream(), nullptr);
}

TEST_F(AtomicFileTest, AFileOfTheLongestNameIsReplacedToo)
{
    const std::string p = path(std::string(255, 'L'));
    std::ofstream(p) << "old";
    for (AtomicFile::Sync sync : {AtomicFile::Sync::RenameOnly, AtomicFile::Sync::Durable}) {
        AtomicFile f(p, sync);
        ASSERT_NE(f.stream(), nullptr) << f.error_number();
        std::fputs("new", f.stream());
        ASSERT_TRUE(f.commit());
        EXPECT_EQ(content(p), "new");
    }
    EXPECT_EQ(names(), std::vector<std::string>{std::string(255, 'L')});
}

TEST_F(AtomicFileTest, AFileNotCommittedLeavesTheNameAsItWas)
{
    std::ofstream(path("KEPT")) << "kept";
    for (const char *name : {"KEPT", "NEVER"}) {
        SCOPED_TRACE(name);
        const std::string before = content(path(name));
        {
            AtomicFile f(path(name));
            ASSERT_NE(f.stream(), nullptr);
            std::fputs("half of it", f.stream());
        }
        EXPECT_EQ(content(path(name)), before);
        EXPECT_EQ(names(), std::vector<std::string>{"KEPT"});
    }
}

TEST_F(AtomicFileTest, ThroughASymbolicLinkTheFileItPointsToIsReplaced)
{
    std::ofstream(path("target")) << "old";
    ASSERT_EQ(symlink("target", path("link").c_str()), 0);
    AtomicFile f(path("link"));
    ASSERT_NE(f.stream(), nullptr);
    std::fputs("new", f.stream());
    ASSERT_TRUE(f.commit());
    struct stat st;
    ASSERT_EQ(lstat(path("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(content(path("target")), "new");
}

TEST_F(AtomicFileTest, FailuresAreReportedAndLeaveNothingBehind)
{
    // Past a file size limit, the bytes held in the stream fail at commit.
    {
        AtomicFile f(path("BIG"));
        ASSERT_NE(f.stream(), nullptr);
        FileSizeCap cap(10);
        std::fputs("more than ten bytes", f.stream());
        EXPECT_FALSE(f.commit());
        EXPECT_EQ(f.error_number(), EFBIG);
    }
    EXPECT_EQ(names(), std::vector<std::string>{});
    // A name that a directory has: refused at once, as fopen() refuses it.
    ASSERT_EQ(mkdir(path("FOLDER").c_str(), 0755), 0);
    {
        AtomicFile f(path("FOLDER"));
        EXPECT_EQ(f.stream(), nullptr);
        EXPECT_EQ(f.error_number(), EISDIR);
        EXPECT_FALSE(f.commit());
    }
    EXPECT_EQ(names(), std::vector<std::string>{"FOLDER"});
    // A directory that takes no new file (with permissions counting for
    // root too).
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (!obey_file_permissions())
            _exit(2);
        AtomicFile f(path("NOROOM"));
        _exit(f.stream() == nullptr && f.error_number() == EACCES && !f.commit() ? 0 : 1);
    }
    int status;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(names(), std::vector<std::string>{"FOLDER"});
}

// A commit that must not replace: a new name is taken, a name that a file
// has by the commit (even one made after the writing began) is kept.
TEST_F(AtomicFileTest, ACommitWithoutReplaceKeepsAFileOfTheName)
{
    {
        AtomicFile f(path("new"));
        std::fputs("fresh", f.stream());
        EXPECT_TRUE(f.commit(false));
    }
    EXPECT_EQ(content(path("new")), "fresh");
    {
        AtomicFile f(path("late"));
        std::fputs("mine", f.stream());
        std::ofstream(path("late")) << "theirs";
        EXPECT_FALSE(f.commit(false));
        EXPECT_EQ(f.error_number(), EEXIST);
    }
    EXPECT_EQ(content(path("late")), "theirs");
    EXPECT_EQ(names(), (std::vector<std::string>{"late", "new"}));
}

// A PC file for a name nobody has is made without a name: nothing shows
// in the folder until the commit, and the folder is not searched for what
// killed runs left. Where the file system has no such files it takes a
// hidden name as any other, and the folder is cleaned first. Either way
// the new file has the bits fopen() gives.
TEST_F(AtomicFileTest, APcFileForANewNameHasNoNameUntilItIsWhole)
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    const std::string left = ".HALF.TXT.tarnwick-new-" + std::to_string(pid) + "-abcdef";
    mode_t mask = umask(0);
    umask(mask);
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden names only" : "unnamed files");
        std::ofstream(path(left)) << "half";
        AtomicFile::hidden_names_only(hidden);
        {
            AtomicFile f(path("NEW.TXT"), AtomicFile::Sync::RenameOnly);
            AtomicFile::hidden_names_only(false);
            ASSERT_NE(f.stream(), nullptr) << f.error_number();
            std::fputs("whole\n", f.stream());
            std::fflush(f.stream());
            EXPECT_EQ(f.temporary().empty(), !hidden);
            const std::vector<std::string> writing = names();
            if (hidden) {
                ASSERT_EQ(writing.size(), 1u);
                EXPECT_EQ(writing[0].rfind(".NEW.TXT.tarnwick-new-", 0), 0u);
            } else {
                EXPECT_EQ(writing, std::vector<std::string>{left});
            }
            ASSERT_TRUE(f.commit(false)) << f.error_number();
        }
        EXPECT_EQ(content(path("NEW.TXT")), "whole\n");
        EXPECT_EQ(mode_of(path("NEW.TXT")), 0666 & ~mask);
        const std::vector<std::string> after =
            hidden ? std::vector<std::string>{"NEW.TXT"} : std::vector<std::string>{left, "NEW.TXT"};
        EXPECT_EQ(names(), after);
        std::remove(path("NEW.TXT").c_str());
    }
}

// A name that a file takes while a PC file without a name is written: the
// commit replaces it as the rename of a hidden file would (keeping its
// bits), or keeps it and fails; no hidden file stays either way.
TEST_F(AtomicFileTest, APcFileWhoseNameIsTakenMeanwhileReplacesItOrKeepsIt)
{
    for (bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "replace" : "keep");
        {
            AtomicFile f(path("LATE"), AtomicFile::Sync::RenameOnly);
            ASSERT_NE(f.stream(), nullptr);
            std::fputs("mine", f.stream());
            std::ofstream(path("LATE")) << "theirs";
            ASSERT_EQ(chmod(path("LATE").c_str(), 0604), 0);
            EXPECT_EQ(f.commit(replace), replace);
            if (!replace) {
                EXPECT_EQ(f.error_number(), EEXIST);
            }
        }
        EXPECT_EQ(content(path("LATE")), replace ? "mine" : "theirs");
        EXPECT_EQ(mode_of(path("LATE")), 0604u);
        EXPECT_EQ(names(), std::vector<std::string>{"LATE"});
        std::remove(path("LATE").c_str());
    }
}

} // namespace

// A close that fails at the commit (a network file system that could not
// write the bytes out reports it there) fails the write with its reason:
// no new file has the name, nothing is left beside it, and a file that
// had the name keeps its bytes. Each way a file is made: durable, a PC
// file without a name, a PC file with a hidden name.
TEST_F(AtomicFileTest, ACloseThatFailsAtTheCommitLeavesNoFile)
{
    struct Case {
        const char *way;
        AtomicFile::Sync sync;
        bool hidden_only;
    };
    const Case cases[] = {
        {"durable", AtomicFile::Sync::Durable, false},
        {"without a name", AtomicFile::Sync::RenameOnly, false},
        {"hidden name", AtomicFile::Sync::RenameOnly, true},
    };
    for (const Case &c : cases) {
        for (bool replacing : {false, true}) {
            SCOPED_TRACE(std::string(c.way) + (replacing ? ", replacing a file" : ", a new name"));
            if (replacing)
                std::ofstream(path("F.BIN")) << "old";
            AtomicFile::hidden_names_only(c.hidden_only);
            {
                AtomicFile f(path("F.BIN"), c.sync);
                AtomicFile::hidden_names_only(false);
                ASSERT_NE(f.stream(), nullptr);
                std::fputs("new bytes", f.stream());
                FailingClose failing(f.descriptor());
                EXPECT_FALSE(f.commit());
                EXPECT_TRUE(FailingClose::happened());
                EXPECT_EQ(f.error_number(), EIO);
            }
            EXPECT_EQ(content(path("F.BIN")), replacing ? "old" : "<none>");
            EXPECT_EQ(names(), replacing ? std::vector<std::string>{"F.BIN"} : std::vector<std::string>{});
            std::remove(path("F.BIN").c_str());
        }
    }
}
