// The file without a name or the hidden file beside the final one, its
// link or rename into place, and the syncs that make the new name survive
// a crash.
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/hidden_files.h"
#include "platform/image_lock.h"

namespace {

bool hidden_only = false;

// Whether a file without a name can be given one: linkat() reaches it
// through /proc/self/fd (AT_EMPTY_PATH would need a capability).
bool can_link_unnamed()
{
    static const bool proc = ::access("/proc/self/fd", X_OK) == 0;
    return proc;
}

// Gives the open file `fd` the name `to`; fails with EEXIST when an entry
// has that name.
bool link_to(int fd, const char *to)
{
    char proc[32];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, proc, AT_FDCWD, to, AT_SYMLINK_FOLLOW) == 0;
}

// The bits a new file gets from fopen(): 0666 under the umask, which is
// read once a run (the program never changes it).
mode_t new_file_mode()
{
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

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

void AtomicFile::hidden_names_only(bool only) { hidden_only = only; }

AtomicFile::AtomicFile(const std::string &name, Sync how, Entry entry) : path(name), sync(how)
{
    struct stat st;
    const bool taken = entry != Entry::Absent && ::lstat(name.c_str(), &st) == 0;
    bool exists = taken;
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
    // A PC file never replaces a disk image that is open (in a drive of
    // this program or in another program): the image's holder would go on
    // writing to a file that no longer has the name.
    if (exists && S_ISREG(st.st_mode) && sync == Sync::RenameOnly && ImageLock::held(path)) {
        failure = EBUSY;
        return;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        out = std::fopen(path.c_str(), "wb");
        if (!out)
            failure = errno;
        direct = true;
        return;
    }
    const std::string dir = directory_of(path);
    if (!taken && sync == Sync::RenameOnly && start_unnamed(dir))
        return;
    remove_stale_hidden_files_once(dir);
    addition.emplace(dir);
    temp = hidden_template(path, "new");
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        failure = errno;
        temp.clear();
        return;
    }
    open_stream(fd);
    if (!out) {
        failure = errno;
        ::close(fd);
        discard();
    }
}

// The stream on `fd`, with its buffer; out stays nullptr on failure.
void AtomicFile::open_stream(int fd)
{
    constexpr size_t BUFFER_BYTES = 4096;
    out = ::fdopen(fd, "wb");
    if (!out)
        return;
    buffer.reset(new char[BUFFER_BYTES]);
    std::setvbuf(out, buffer.get(), _IOFBF, BUFFER_BYTES);
}

// A file without a name in `dir`, made with the bits fopen() gives (0666
// under the umask). False when the file system cannot make one (or it
// cannot be linked in later): the file then takes a hidden name, and any
// other failure is met again, and reported, on that way.
bool AtomicFile::start_unnamed(const std::string &dir)
{
    if (hidden_only || !can_link_unnamed())
        return false;
    int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    open_stream(fd);
    if (!out) {
        ::close(fd);
        return false;
    }
    addition.emplace(dir);
    unnamed = true;
    return true;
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

// Gives the file without a name a hidden name beside the final one (for
// a rename over an entry that took the final name meanwhile). A kill
// from here on leaves the hidden file, so the folder is cleaned as for
// any hidden file.
bool AtomicFile::take_hidden_name()
{
    remove_stale_hidden_files_once(directory_of(path));
    static unsigned long long state = static_cast<unsigned long long>(::time(nullptr)) ^
                                      (static_cast<unsigned long long>(::getpid()) << 20);
    const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = hidden_template(path, "new");
        // The template's XXXXXX, as mkstemp() would fill them.
        for (size_t i = name.size() - 6; i < name.size(); ++i) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            name[i] = letters[(state >> 33) % (sizeof letters - 1)];
        }
        if (link_to(::fileno(out), name.c_str())) {
            temp = name;
            unnamed = false;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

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
    errno = 0;
    const int fd = ::fileno(out);
    bool ok = std::fflush(out) == 0 && !std::ferror(out);
    bool linked = false;
    // (A file without a name is a PC file: it is not synced.)
    if (ok && unnamed) {
        linked = link_to(fd, path.c_str());
        ok = linked || (errno == EEXIST && replace && take_hidden_name());
    }
    if (ok && !linked) {
        // A new file gets the bits that fopen() would give it; a
        // replacement keeps those of the file it replaces.
        struct stat st;
        const mode_t mode = ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : new_file_mode();
        ok = ::fchmod(fd, mode) == 0 && (sync == Sync::RenameOnly || ::fsync(fd) == 0);
    }
    if (ok) {
        ok = std::fclose(out) == 0;
        out = nullptr;
        if (!ok && linked) {
            const int error = errno;
            ::unlink(path.c_str());
            errno = error;
        }
    }
    if (ok && !linked)
        ok = (replace ? ::rename(temp.c_str(), path.c_str()) : rename_new(temp.c_str(), path.c_str())) == 0;
    if (!ok) {
        failure = errno ? errno : EIO;
        discard();
        return false;
    }
    temp.clear();
    addition->added(base_of(path));
    if (sync == Sync::RenameOnly)
        return true;
    // The new name itself is made durable with the directory.
    int dir = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
