// The image kinds by name, and the blank default image.
#include "platform/disk_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/image_lock.h"
#include "platform/libdsk_image.h"
#include "platform/raw_image.h"
#include "platform/track_cache.h"

namespace {

// The kinds of image by the name's extension, with the libdsk driver that
// makes and reads each (none for the raw kinds).
enum class ImageKind : uint8_t { Unknown, RawAlternating, RawSideBySide, Dsk, Edsk };
struct ImageRow {
    const char *extension;
    ImageKind kind;
    const char *driver;
};
const ImageRow IMAGES[] = {
    {".mgt", ImageKind::RawAlternating, nullptr}, // the sides of each track in turn
    {".img", ImageKind::RawSideBySide, nullptr},  // side 0 whole, then side 1
    {".dsk", ImageKind::Dsk, "dsk"},
    {".edsk", ImageKind::Edsk, "edsk"},
};
constexpr const char *IMAGE_EXTENSIONS = ".mgt, .img, .dsk, .edsk";

// Gives the extension with its dot, so "disks/GAME.MGT" gives ".mgt" and a name without a dot
// gives "".
std::string lower_extension(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: "disks.old/blank" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string ext = path.substr(dot);
    // A char above 127 may be negative, a value std::tolower must not be given, hence the cast
    // through unsigned char.
    for (char &c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

const ImageRow &image_row(const std::string &path)
{
    static const ImageRow unknown{"", ImageKind::Unknown, nullptr};
    const std::string ext = lower_extension(path);
    for (const ImageRow &r : IMAGES)
        if (ext == r.extension)
            return r;
    return unknown;
}

// stat() follows symbolic links, so a link to an image counts as regular; a path that cannot be
// looked up does not.
bool is_regular_file(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A disk through libdsk; one served by libdsk's floppy driver (a real
// drive) is read a track at a time, each track kept for the command.
std::unique_ptr<Diskette> open_libdsk(const std::string &path, const std::string &driver, OpenFor purpose,
                                     std::string &error)
{
    auto disk = LibdskImage::open(path, driver, purpose, error);
    if (disk && disk->driver_name() == "floppy")
        return std::make_unique<TrackCache>(std::move(disk));
    return disk;
}

std::unique_ptr<Diskette> open_by_kind(const std::string &path, const std::string &driver, OpenFor purpose,
                                      std::string &error)
{
    // A drive under /dev; an image file there (in /dev/shm) goes by its
    // name as anywhere else.
    if (!driver.empty() || (path.rfind("/dev/", 0) == 0 && !is_regular_file(path)))
        return open_libdsk(path, driver, purpose, error);
    switch (image_row(path).kind) {
    case ImageKind::RawAlternating: return RawImage::open(path, RawImage::Order::Alternating, purpose, error);
    case ImageKind::RawSideBySide: return RawImage::open(path, RawImage::Order::SideBySide, purpose, error);
    case ImageKind::Dsk:
    case ImageKind::Edsk: return LibdskImage::open(path, "", purpose, error);
    case ImageKind::Unknown: break;
    }
    error = path + ": unknown kind of disk image (use " + IMAGE_EXTENSIONS + ", a /dev/fd drive, or --type)";
    return nullptr;
}

} // namespace

bool has_image_extension(const std::string &path) { return image_row(path).kind != ImageKind::Unknown; }

std::unique_ptr<Diskette> open_disk_image(const std::string &path, const std::string &driver, OpenFor purpose,
                                          std::string &error)
{
    if (path.empty()) {
        error = "no image named";
        return nullptr;
    }
    return open_by_kind(path, driver, purpose, error);
}

bool create_blank_image(const std::string &path, std::string &error)
{
    return create_formatted_image(path, "", 80, 2, false, error);
}

bool create_formatted_image(const std::string &path, const std::string &driver, int cylinders, int heads,
                            bool replace, std::string &error)
{
    std::string made_by = driver;
    if (made_by.empty()) {
        const ImageRow &kind = image_row(path);
        if (path.rfind("/dev/", 0) == 0) {
            error = path + ": a drive, not an image file";
            return false;
        }
        if (kind.driver) {
            made_by = kind.driver;
        } else if (kind.kind == ImageKind::Unknown) {
            error = path + ": unknown kind of disk image (use " + IMAGE_EXTENSIONS + ", or --type)";
            return false;
        } else {
            // A raw image has no header: its size must give its geometry back.
            int c = 0, h = 0;
            long long size = static_cast<long long>(cylinders) * heads * SECTORS_PER_TRACK * SECTOR_BYTES;
            if (!RawImage::geometry_of_size(size, c, h) || c != cylinders || h != heads) {
                error = path + ": a raw image of " + std::to_string(cylinders) + " tracks cannot have " +
                        std::to_string(heads) + " sides (its size would read as another geometry; use .dsk)";
                return false;
            }
        }
    }
    // The file the name has stays until the new one replaces it, and no
    // other program may be working on it meanwhile.
    std::unique_ptr<ImageLock> old_lock;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        if (!replace) {
            error = path + ": " + std::strerror(EEXIST);
            return false;
        }
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            error = path + ": not an image file";
            return false;
        }
        if (!(old_lock = ImageLock::take(path, true, error)))
            return false;
    }
    AtomicFile image(path);
    if (!image.stream()) {
        error = path + ": " + std::strerror(image.error_number());
        return false;
    }
    if (made_by.empty()) {
        std::vector<char> zeros(static_cast<size_t>(cylinders) * static_cast<size_t>(heads) * SECTORS_PER_TRACK *
                                    SECTOR_BYTES,
                                0);
        if (std::fwrite(zeros.data(), 1, zeros.size(), image.stream()) != zeros.size()) {
            error = path + ": " + std::strerror(errno);
            return false;
        }
    } else if (!LibdskImage::write_blank(image.temporary(), made_by, cylinders, heads, error)) {
        error = path + ": " + error;
        return false;
    }
    // The new image is locked before it takes the name.
    std::unique_ptr<ImageLock> new_lock = ImageLock::on_new_file(image.descriptor(), true);
    if (!new_lock || !image.commit(replace)) {
        error = path + ": " + std::strerror(new_lock ? image.error_number() : errno);
        return false;
    }
    return true;
}

// Compares device and inode, so links and different spellings of one path match. A path that
// stat() cannot find matches nothing, not even itself.
bool same_file(const std::string &a, const std::string &b)
{
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}
