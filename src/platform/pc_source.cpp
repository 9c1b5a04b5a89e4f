// The stream of a PC file that an import reads: from memory for a small
// file, else buffered in large pieces.
#include "platform/pc_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

FILE *open_pc_input(const char *path, long long &size, bool &regular)
{
    regular = true;
    size = -1;
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    const bool known = ::fstat(fd, &st) == 0;
    const int why = errno;
    regular = known && S_ISREG(st.st_mode);
    if (!known || !regular) {
        ::close(fd);
        errno = known ? 0 : why;
        return nullptr;
    }
    // The flag only kept open() from waiting: the reads wait as they did.
    FILE *f = ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!f) {
        const int failed = errno;
        ::close(fd);
        errno = failed;
        return nullptr;
    }
    size = st.st_size;
    return f;
}

PcSource::PcSource(FILE *f, long long size) : file(f)
{
    if (!file)
        return;
    buffer.reset(new uint8_t[BUFFER_BYTES]);
    // One byte more than the size is asked for, so that a file that has
    // grown since is seen to have. An empty file, one that cannot be read
    // or one of another size is left to the stream, which reports it as
    // any other.
    if (size > 0 && static_cast<unsigned long long>(size) < BUFFER_BYTES) {
        const ssize_t n = ::pread(fileno(file.get()), buffer.get(), static_cast<size_t>(size) + 1, 0);
        if (n == size)
            memory.reset(::fmemopen(buffer.get(), static_cast<size_t>(n), "rb"));
        if (memory) {
            held = static_cast<size_t>(n);
            return;
        }
    }
    std::setvbuf(file.get(), reinterpret_cast<char *>(buffer.get()), _IOFBF, BUFFER_BYTES);
}
