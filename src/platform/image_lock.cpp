// flock() on a descriptor of the image's own, held for as long as the
// disk back end that owns it lives.
#include "platform/image_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/diskette.h"

namespace {

int lock_operation(bool exclusive) { return (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB; }

bool same_inode(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

} // namespace

std::unique_ptr<ImageLock> ImageLock::take(const std::string &path, bool exclusive, std::string &error)
{
    // A holder that writes an image back by renaming a new file over it
    // locks the new file first. A lock won on the old file after that
    // rename is on a file the path no longer names, so it is taken again
    // on the file that the path names now.
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            error = path + ": " + std::strerror(errno);
            return nullptr;
        }
        int result;
        do
            result = ::flock(fd, lock_operation(exclusive));
        while (result != 0 && errno == EINTR);
        if (result != 0) {
            int why = errno;
            ::close(fd);
            error = path + ": " + (why == EWOULDBLOCK ? std::string("in use by another program") : std::strerror(why));
            return nullptr;
        }
        struct stat locked, named;
        if (::fstat(fd, &locked) == 0 && ::stat(path.c_str(), &named) == 0 && same_inode(locked, named))
            return std::unique_ptr<ImageLock>(new ImageLock(fd, exclusive));
        ::close(fd);
    }
    error = path + ": in use by another program";
    return nullptr;
}

std::unique_ptr<ImageLock> ImageLock::on_new_file(int fd, bool exclusive)
{
    // A descriptor of its own, sharing the open file (and so the lock)
    // with `fd`: the lock outlives the writer's descriptor.
    int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return nullptr;
    if (::flock(own, lock_operation(exclusive)) != 0) {
        ::close(own);
        return nullptr;
    }
    return std::unique_ptr<ImageLock>(new ImageLock(own, exclusive));
}

bool ImageLock::held(const std::string &path)
{
    // flock() locks of other open files conflict even within one process,
    // so the images this program has open are found too.
    const int probe = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (probe < 0)
        return false;
    int result;
    do
        result = ::flock(probe, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    const bool busy = result != 0 && errno == EWOULDBLOCK;
    ::close(probe);
    return busy;
}

ImageLock::~ImageLock() { ::close(fd); }

std::string ImageLock::lost(const std::string &path) const { return image_path_lost(path, fd); }

bool ImageLock::make_exclusive()
{
    if (is_exclusive)
        return true;
    // A conversion that fails may have given up the shared lock on the
    // way: it is taken again.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::flock(fd, LOCK_SH | LOCK_NB);
        return false;
    }
    is_exclusive = true;
    return true;
}
