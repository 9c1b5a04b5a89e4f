// The hidden file beside the final one, its rename into place, and the
// syncs that make the new name survive a crash.
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/hidden_files.h"

AtomicFile::AtomicFile(const std::string &name, Sync how) : path(name), sync(how)
{
    struct stat st;
    bool exists = ::lstat(name.c_str(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) {
        if (char *real = ::realpath(name.c_str(), nullptr)) {
            path = real;
            std::free(real);
        }
        exists = ::stat(path.c_str(), &st) == 0;
    }
    // A name that stands for a device or a pipe is written as it is: renaming a new file over it
    // would replace the device itself.
    if (exists && S_ISDIR(st.st_mode)) {
        failure = EISDIR;
        return;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        out = std::fopen(path.c_str(), "wb");
        if (!out)
            failure = errno;
        direct = true;
        return;
    }
    remove_stale_hidden_files_once(directory_of(path));
    addition.emplace(directory_of(path));
    temp = hidden_template(path, "new");
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        failure = errno;
        temp.clear();
        return;
    }
    out = ::fdopen(fd, "wb");
    if (!out) {
        failure = errno;
        ::close(fd);
        discard();
    }
}

AtomicFile::~AtomicFile() { discard(); }

int AtomicFile::descriptor() const { return out ? ::fileno(out) : -1; }

void AtomicFile::discard()
{
    if (out)
        std::fclose(out);
    out = nullptr;
    if (!temp.empty())
        ::unlink(temp.c_str());
    temp.clear();
}

namespace {

// Gives the hidden file the name only where no file has it, in one step;
// a file system that cannot do that in one step gets a hard link and the
// hidden name removed.
int rename_new(const char *from, const char *to)
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    if (::link(from, to) != 0)
        return -1;
    ::unlink(from);
    return 0;
}

} // namespace

bool AtomicFile::commit(bool replace)
{
    if (!out)
        return false;
    if (direct) {
        errno = 0;
        bool ok = std::fflush(out) == 0 && !std::ferror(out);
        ok = std::fclose(out) == 0 && ok;
        out = nullptr;
        if (!ok)
            failure = errno ? errno : EIO;
        return ok;
    }
    // A new file gets the bits that fopen() would give it; a replacement
    // keeps those of the file it replaces.
    mode_t mode;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    errno = 0;
    bool ok = std::fflush(out) == 0 && !std::ferror(out) && ::fchmod(::fileno(out), mode) == 0 &&
              (sync == Sync::RenameOnly || ::fsync(::fileno(out)) == 0);
    if (ok) {
        ok = std::fclose(out) == 0;
        out = nullptr;
    }
    ok = ok && (replace ? ::rename(temp.c_str(), path.c_str()) : rename_new(temp.c_str(), path.c_str())) == 0;
    if (!ok) {
        failure = errno ? errno : EIO;
        discard();
        return false;
    }
    temp.clear();
    addition->added(base_of(path));
    if (sync == Sync::RenameOnly)
        return true;
    // The rename itself is made durable with the directory.
    int dir = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
