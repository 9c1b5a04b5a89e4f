// Archive files on the PC: opening them, their sources and sinks.
#include "ops/archive_file.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/pc_source.h"

FILE *open_archive(const std::string &host)
{
    if (host.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    long long size;
    bool regular;
    FILE *f = open_pc_input(host.c_str(), size, regular);
    // What is not a regular file is refused unread: a directory as such,
    // anything else (a FIFO, a device) as a file with no data behind it.
    struct stat st;
    if (!f && !regular)
        errno = ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
    return f;
}

FileSource::~FileSource()
{
    if (file)
        std::fclose(file);
}

size_t FileSource::read(uint8_t *dest, size_t n) { return std::fread(dest, 1, n, file); }

long FileSource::tell() const { return std::ftell(file); }

// A negative offset, such as the -1 of a failed tell(), is refused.
bool FileSource::seek(long at) { return at >= 0 && std::fseek(file, at, SEEK_SET) == 0; }

// stdio may still hold the bytes: a late error shows only at close().
bool FileSink::write(const uint8_t *bytes, size_t n) { return std::fwrite(bytes, 1, n, file.stream()) == n; }
