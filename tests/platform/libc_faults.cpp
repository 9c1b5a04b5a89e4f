// The C library calls of the platform tests with their faults: this
// program's own write, pwrite, fclose, flock, statfs and clock_gettime, which find the C
// library's own with dlsym(RTLD_NEXT) and call it.
#include "libc_faults.h"

#include <dlfcn.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace {

// The scope classes switch these on in their constructors and off in their destructors, and the
// replaced calls below read them. A destructor sets the off value, not the former one, so keep one
// object of a class at a time.
size_t write_most = 0; // 0: writes are whole
unsigned writes_cut = 0;
int failing_fd = -1;
bool close_failed = false;
std::function<void()> before_lock;
std::string fat_folder;
bool clock_stopped = false;
struct timespec stopped_at;

// A plain call by name from a replacement would land in that replacement again, without end.
template <typename Function> Function next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// With write_most 4, a write of 10 is cut to 4 and counted; one of 4 passes whole and uncounted.
size_t allowed(size_t n)
{
    if (write_most == 0 || n <= write_most)
        return n;
    ++writes_cut;
    return write_most;
}

} // namespace

ShortWrites::ShortWrites(size_t most)
{
    write_most = most;
    // The destructor leaves the count, so cut() can still be asked after the scope.
    writes_cut = 0;
}
ShortWrites::~ShortWrites() { write_most = 0; }
unsigned ShortWrites::cut() { return writes_cut; }

FailingClose::FailingClose(int fd)
{
    failing_fd = fd;
    close_failed = false;
}
FailingClose::~FailingClose() { failing_fd = -1; }
bool FailingClose::happened() { return close_failed; }

BeforeLock::BeforeLock(std::function<void()> act) { before_lock = std::move(act); }
BeforeLock::~BeforeLock() { before_lock = nullptr; }

FatFolder::FatFolder(const std::string &folder) { fat_folder = folder; }
FatFolder::~FatFolder() { fat_folder.clear(); }

ClockAt::ClockAt(const struct timespec &now)
{
    stopped_at = now;
    clock_stopped = true;
}
ClockAt::~ClockAt() { clock_stopped = false; }

extern "C" {

ssize_t write(int fd, const void *data, size_t n)
{
    static const auto real = next<ssize_t (*)(int, const void *, size_t)>("write");
    return real(fd, data, allowed(n));
}

ssize_t pwrite(int fd, const void *data, size_t n, off_t at)
{
    static const auto real = next<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite");
    return real(fd, data, allowed(n), at);
}

int fclose(FILE *stream)
{
    static const auto real = next<int (*)(FILE *)>("fclose");
    // Asked before the real close, after which the stream may no longer be used.
    const bool fail = failing_fd >= 0 && fileno(stream) == failing_fd;
    const int result = real(stream);
    if (!fail)
        return result;
    // One failure per object: the descriptor's number may be given to a later file.
    failing_fd = -1;
    close_failed = true;
    // Set after the real close, which may change errno itself.
    errno = EIO;
    return EOF;
}

int flock(int fd, int operation) noexcept
{
    static const auto real = next<int (*)(int, int)>("flock");
    if (before_lock) {
        // Taken out before it runs, so that a flock() within the action goes straight to the real
        // one. A moved-from function need not be empty, hence the nullptr.
        auto act = std::move(before_lock);
        before_lock = nullptr;
        act();
    }
    return real(fd, operation);
}

int statfs(const char *path, struct statfs *fs) noexcept
{
    static const auto real = next<int (*)(const char *, struct statfs *)>("statfs");
    const int result = real(path, fs);
    // The path must be spelled exactly as the folder was given.
    if (result == 0 && !fat_folder.empty() && fat_folder == path)
        fs->f_type = MSDOS_SUPER_MAGIC;
    return result;
}

int clock_gettime(clockid_t clock, struct timespec *now) noexcept
{
    static const auto real = next<int (*)(clockid_t, struct timespec *)>("clock_gettime");
    // Other clocks, such as CLOCK_MONOTONIC, run on.
    if (clock == CLOCK_REALTIME && clock_stopped) {
        *now = stopped_at;
        return 0;
    }
    return real(clock, now);
}

} // extern "C"
