// The image kinds by name, the removal of what a killed run left beside
// an image, and the blank default image.
#include "platform/disk_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/hidden_files.h"
#include "platform/libdsk_image.h"
#include "platform/raw_image.h"

namespace {

std::string lower_extension(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string ext = path.substr(dot);
    for (char &c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool is_regular_file(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::unique_ptr<Diskette> open_by_kind(const std::string &path, const std::string &driver, std::string &error)
{
    // A drive under /dev; an image file there (in /dev/shm) goes by its
    // name as anywhere else.
    if (!driver.empty() || (path.rfind("/dev/", 0) == 0 && !is_regular_file(path)))
        return LibdskImage::open(path, driver, error);
    std::string ext = lower_extension(path);
    if (ext == ".mgt")
        return RawImage::open(path, RawImage::Order::Alternating, error);
    if (ext == ".img")
        return RawImage::open(path, RawImage::Order::SideBySide, error);
    if (ext == ".dsk" || ext == ".edsk")
        return LibdskImage::open(path, "", error);
    error = path + ": unknown kind of disk image (use .mgt, .img, .dsk, .edsk, a /dev/fd drive, or --type)";
    return nullptr;
}

} // namespace

std::unique_ptr<Diskette> open_disk_image(const std::string &path, const std::string &driver,
                                          std::string &error)
{
    if (path.empty()) {
        error = "no image named";
        return nullptr;
    }
    auto disk = open_by_kind(path, driver, error);
    // Work copies and half-written files that a killed run left beside the
    // image go, now that the image is this program's.
    if (disk && is_regular_file(path))
        remove_stale_hidden_files(directory_of(path));
    return disk;
}

bool create_blank_image(const std::string &path, std::string &error)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<char> zeros(80 * 2 * SECTORS_PER_TRACK * SECTOR_BYTES, 0);
    bool ok = ::write(fd, zeros.data(), zeros.size()) == static_cast<ssize_t>(zeros.size()) && ::fsync(fd) == 0;
    if (!ok)
        error = path + ": " + std::strerror(errno);
    ::close(fd);
    if (!ok)
        ::unlink(path.c_str());
    return ok;
}

bool same_file(const std::string &a, const std::string &b)
{
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}
