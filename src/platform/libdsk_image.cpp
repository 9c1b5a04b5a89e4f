// libdsk back end: address checks against the MGT geometry, libdsk errors
// as BIOS statuses, and image files written back whole by rename.
#include "platform/libdsk_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Copies a file's bytes to an open file; false with the system's reason.
bool copy_file(const std::string &from, int to_fd, std::string &error)
{
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = std::strerror(errno);
        return false;
    }
    std::vector<char> chunk(65536);
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::strerror(errno);
            ok = false;
            break;
        }
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(to_fd, chunk.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0) {
                error = std::strerror(errno);
                ::close(in);
                return false;
            }
            done += w;
        }
    }
    ::close(in);
    return ok;
}

std::string directory_of(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool driver_exists(const std::string &name)
{
    char *known;
    for (int i = 0; dsk_type_enum(i, &known) == DSK_ERR_OK; ++i)
        if (name == known)
            return true;
    return false;
}

bool image_writable(const std::string &path)
{
    // The new image is made next to the old one, so its directory must
    // take new files too.
    return ::access(path.c_str(), W_OK) == 0 && ::access(directory_of(path).c_str(), W_OK | X_OK) == 0;
}

} // namespace

int bios_status_of(dsk_err_t err, int err_no)
{
    switch (err) {
    case DSK_ERR_OK:
        return STATUS_OK;
    case DSK_ERR_RDONLY:
    case DSK_ERR_ACCESS:
        return STATUS_WRITE_PROTECTED;
    case DSK_ERR_CHANGED:
        return STATUS_DISK_CHANGED;
    case DSK_ERR_NOTRDY:
    case DSK_ERR_TIMEOUT:
        return STATUS_NO_DISK;
    case DSK_ERR_DATAERR:
        return STATUS_BAD_SECTOR;
    case DSK_ERR_CORRUPT:
        return STATUS_BAD_TRACK;
    case DSK_ERR_BADFMT:
    case DSK_ERR_BADMEDIA:
        return STATUS_UNSUPPORTED_TRACK;
    case DSK_ERR_NOADDR:
    case DSK_ERR_NODATA:
        return STATUS_NOT_FOUND;
    case DSK_ERR_SEEKFAIL:
        return STATUS_SEEK;
    case DSK_ERR_OVERRUN:
        return STATUS_DMA_OVERRUN;
    case DSK_ERR_BADPTR:
    case DSK_ERR_BADPARM:
    case DSK_ERR_NODRVR:
    case DSK_ERR_NOTME:
    case DSK_ERR_NOTIMPL:
        return STATUS_BAD_COMMAND;
    case DSK_ERR_SYSERR:
        switch (err_no) {
        case EROFS:
        case EACCES:
        case EPERM:
            return STATUS_WRITE_PROTECTED;
        case ENXIO:
        case ENODEV:
        case ENOENT:
        case ENOMEDIUM:
            return STATUS_NO_DISK;
        default:
            return STATUS_CONTROLLER;
        }
    default:
        return STATUS_CONTROLLER;
    }
}

std::unique_ptr<LibdskImage> LibdskImage::open(const std::string &path, const std::string &driver,
                                               std::string &error)
{
    std::unique_ptr<LibdskImage> img(new LibdskImage());
    dg_stdformat(&img->geom, FMT_MGT800, nullptr, nullptr);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    if (S_ISDIR(st.st_mode)) {
        error = path + ": is a directory, not a disk image";
        return nullptr;
    }
    if (!driver.empty() && !driver_exists(driver)) {
        error = path + ": libdsk has no driver named '" + driver + "'";
        return nullptr;
    }
    std::vector<std::string> drivers;
    if (!driver.empty())
        drivers = {driver};
    else if (S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode))
        drivers = {"floppy"};
    else
        drivers = {"edsk", "dsk"};

    std::string opened;
    if (S_ISREG(st.st_mode)) {
        char *real = ::realpath(path.c_str(), nullptr);
        img->path = real ? real : path;
        std::free(real);
        img->writable = image_writable(img->path);
        if (!(img->lock = ImageLock::take(path, img->writable, error)))
            return nullptr;
        // The private copy that libdsk works on, in $TMPDIR or else /tmp.
        const char *tmp = std::getenv("TMPDIR");
        std::string tmpl;
        int fd = -1;
        for (std::string folder : {std::string(tmp ? tmp : ""), std::string("/tmp")}) {
            if (folder.empty())
                continue;
            tmpl = folder + "/tarnwick-work-XXXXXX";
            if ((fd = ::mkstemp(tmpl.data())) >= 0)
                break;
        }
        if (fd < 0) {
            error = "cannot make a working copy of " + path + ": " + std::strerror(errno);
            return nullptr;
        }
        img->work_path = tmpl;
        bool copied = copy_file(img->path, fd, error);
        ::close(fd);
        if (!copied) {
            error = path + ": " + error;
            return nullptr; // the destructor removes the copy
        }
        opened = img->work_path;
    } else {
        img->path = path;
        opened = path;
    }
    dsk_err_t err = DSK_ERR_NOTME;
    for (const auto &d : drivers) {
        err = dsk_open(&img->dsk, opened.c_str(), d.c_str(), nullptr);
        if (err == DSK_ERR_OK) {
            img->driver_used = d;
            break;
        }
    }
    if (err != DSK_ERR_OK) {
        img->dsk = nullptr;
        if (drivers.size() > 1 || err == DSK_ERR_NOTME)
            error = path + ": not a disk image that libdsk's " +
                    (drivers.size() > 1 ? std::string("edsk or dsk drivers") : "'" + drivers[0] + "' driver") +
                    " can read";
        else
            error = path + ": " + dsk_strerror(err);
        return nullptr;
    }
    return img;
}

LibdskImage::~LibdskImage()
{
    std::string ignored;
    flush(ignored);
    if (dsk)
        dsk_close(&dsk);
    if (!work_path.empty())
        ::unlink(work_path.c_str());
}

std::string LibdskImage::driver_name() const { return driver_used; }

bool LibdskImage::inside(int head, int cylinder, int sector) const
{
    return dsk && head >= 0 && head < heads() && cylinder >= 0 && cylinder < cylinders() &&
           sector >= 1 && sector <= SECTORS_PER_TRACK;
}

// A read-only image file is looked at again, so that a user who makes it
// writable and answers Y goes on.
bool LibdskImage::may_write()
{
    if (!writable && !work_path.empty())
        writable = image_writable(path) && lock->make_exclusive();
    return writable;
}

int LibdskImage::read(int head, int cylinder, int sector, uint8_t *data)
{
    if (!inside(head, cylinder, sector))
        return STATUS_NOT_FOUND;
    errno = 0;
    dsk_err_t err = dsk_pread(dsk, &geom, data, static_cast<dsk_pcyl_t>(cylinder),
                              static_cast<dsk_phead_t>(head), static_cast<dsk_psect_t>(sector));
    return bios_status_of(err, errno);
}

int LibdskImage::write(int head, int cylinder, int sector, const uint8_t *data)
{
    if (!inside(head, cylinder, sector))
        return STATUS_NOT_FOUND;
    if (!may_write())
        return STATUS_WRITE_PROTECTED;
    errno = 0;
    dsk_err_t err = dsk_pwrite(dsk, &geom, data, static_cast<dsk_pcyl_t>(cylinder),
                               static_cast<dsk_phead_t>(head), static_cast<dsk_psect_t>(sector));
    if (err == DSK_ERR_OK)
        dirty = true;
    return bios_status_of(err, errno);
}

int LibdskImage::format_track(int head, int cylinder, const uint8_t *fields)
{
    if (!inside(head, cylinder, 1))
        return STATUS_NOT_FOUND;
    if (!may_write())
        return STATUS_WRITE_PROTECTED;
    DSK_FORMAT ids[SECTORS_PER_TRACK];
    for (int i = 0; i < SECTORS_PER_TRACK; ++i) {
        ids[i].fmt_cylinder = fields[4 * i];
        ids[i].fmt_head = fields[4 * i + 1];
        ids[i].fmt_sector = fields[4 * i + 2];
        ids[i].fmt_secsize = static_cast<size_t>(128) << (fields[4 * i + 3] & 7);
    }
    // libdsk may grow the geometry it is given; the checks keep the MGT one.
    DSK_GEOMETRY g = geom;
    errno = 0;
    dsk_err_t err = dsk_pformat(dsk, &g, static_cast<dsk_pcyl_t>(cylinder),
                                static_cast<dsk_phead_t>(head), ids, 0x00);
    if (err == DSK_ERR_OK)
        dirty = true;
    return bios_status_of(err, errno);
}

bool LibdskImage::reopen(std::string &error)
{
    dsk_err_t err = dsk_open(&dsk, work_path.c_str(), driver_used.c_str(), nullptr);
    if (err != DSK_ERR_OK) {
        dsk = nullptr;
        error = path + ": " + dsk_strerror(err);
        return false;
    }
    return true;
}

bool LibdskImage::flush(std::string &error)
{
    if (!dirty || !dsk)
        return true;
    if (work_path.empty()) {
        // A real drive: libdsk has written each sector as it came.
        dirty = false;
        return true;
    }
    // libdsk writes its image out when it is closed.
    dsk_err_t err = dsk_close(&dsk);
    dsk = nullptr;
    if (err != DSK_ERR_OK) {
        error = path + ": " + dsk_strerror(err);
        std::string ignored;
        reopen(ignored);
        return false;
    }
    // The new image is written beside the old and renamed over it.
    std::string tmpl = directory_of(path) + "/." + base_of(path) + ".XXXXXX";
    int fd = ::mkstemp(tmpl.data());
    bool ok = fd >= 0;
    if (!ok)
        error = path + ": " + std::strerror(errno);
    if (ok && !copy_file(work_path, fd, error)) {
        error = path + ": " + error;
        ok = false;
    }
    struct stat st;
    if (ok && ::stat(path.c_str(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    if (ok && ::fsync(fd) != 0) {
        error = path + ": " + std::strerror(errno);
        ok = false;
    }
    // The new image is locked before it takes the old one's name.
    std::unique_ptr<ImageLock> new_lock = ok ? ImageLock::on_new_file(fd, true) : nullptr;
    if (ok && !new_lock) {
        error = path + ": " + std::strerror(errno);
        ok = false;
    }
    if (fd >= 0)
        ::close(fd);
    if (ok && ::rename(tmpl.c_str(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        ok = false;
    }
    if (ok)
        lock = std::move(new_lock);
    if (!ok && fd >= 0)
        ::unlink(tmpl.c_str());
    if (ok) {
        int dir = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        dirty = false;
    }
    std::string reopen_error;
    if (!reopen(reopen_error)) {
        error = reopen_error;
        return false;
    }
    return ok;
}
