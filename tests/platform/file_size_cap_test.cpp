// The file size bound around libdsk's writes: a write past it fails with
// EFBIG and the process goes on; the limit before it is back afterwards,
// and a lower one is kept.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_size_cap.h"

namespace {

class FileSizeCapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/tarnwick-cap-XXXXXX";
        fd = mkstemp(tmpl);
        ASSERT_GE(fd, 0);
        unlink(tmpl);
    }
    void TearDown() override { close(fd); }
    // Writes `size` bytes at `offset`: the count written, or -errno.
    ssize_t write_at(off_t offset, size_t size) const
    {
        std::vector<char> bytes(size, 'x');
        ssize_t n = pwrite(fd, bytes.data(), size, offset);
        return n < 0 ? -errno : n;
    }
    static rlim_t current_limit()
    {
        struct rlimit r;
        getrlimit(RLIMIT_FSIZE, &r);
        return r.rlim_cur;
    }
    int fd = -1;
};

TEST_F(FileSizeCapTest, WritesPastTheBoundFailAndTheLimitIsBackAfterwards)
{
    const rlim_t before = current_limit();
    {
        FileSizeCap cap(1000);
        EXPECT_EQ(write_at(0, 1000), 1000);
        // A write that crosses the bound is cut there; one beyond it fails.
        EXPECT_EQ(write_at(900, 200), 100);
        EXPECT_EQ(write_at(1000, 1), -EFBIG);
        EXPECT_EQ(write_at(5000, 10), -EFBIG);
    }
    EXPECT_EQ(current_limit(), before);
    EXPECT_EQ(write_at(5000, 10), 10);
    struct sigaction now;
    sigaction(SIGXFSZ, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST_F(FileSizeCapTest, ALowerLimitAlreadyInForceStays)
{
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit low = saved;
    low.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
    // Ignored here, as the program ignores it.
    std::signal(SIGXFSZ, SIG_IGN);
    {
        FileSizeCap cap(1000);
        EXPECT_EQ(current_limit(), 100u);
        EXPECT_EQ(write_at(100, 1), -EFBIG);
    }
    EXPECT_EQ(current_limit(), 100u);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);
}

} // namespace
