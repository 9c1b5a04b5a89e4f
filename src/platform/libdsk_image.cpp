// libdsk back end: .dsk files checked before libdsk reads them, address
// checks against the disk's geometry, libdsk errors as BIOS statuses, and
// image files written back whole by rename, within a bounded size.
#include "platform/libdsk_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/dsk_check.h"
#include "platform/file_size_cap.h"
#include "platform/hidden_files.h"

namespace {

// The size of the largest .dsk image of the served geometry.
constexpr size_t LARGEST = dskfile::image_bytes(dskfile::MAX_CYLINDERS, dskfile::MAX_HEADS);

// Writes all of `data` to an open file; false with the system's reason.
bool write_all(int fd, const uint8_t *data, size_t size, std::string &error)
{
    for (size_t done = 0; done < size;) {
        ssize_t w = ::write(fd, data + done, size - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0) {
            error = std::strerror(errno);
            return false;
        }
        done += static_cast<size_t>(w);
    }
    return true;
}

// Reads a whole file of at most `most` bytes. False with a reason (the
// file's size when it is longer). A file that grows meanwhile gives one
// byte more than `most`.
bool read_file(const std::string &path, size_t most, std::vector<uint8_t> &bytes, std::string &error)
{
    int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st;
    bool ok = ::fstat(in, &st) == 0;
    if (!ok)
        error = std::strerror(errno);
    else if (static_cast<unsigned long long>(st.st_size) > most) {
        error = "the file is " + std::to_string(st.st_size) + " bytes long, more than the " + std::to_string(most) +
                " an image can take";
        ok = false;
    }
    bytes.resize(most + 1);
    size_t got = 0;
    while (ok && got < bytes.size()) {
        ssize_t n = ::read(in, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::strerror(errno);
            ok = false;
        }
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    ::close(in);
    return ok;
}

// The drivers a user may name: those whose files need no checking (the raw
// kinds, which only place sectors in the file), the .dsk kinds, whose files
// are checked before libdsk reads them, and the floppy drive. libdsk's
// other drivers parse files of their own formats unchecked.
constexpr const char *DRIVERS_TAKEN[] = {"raw", "rawoo", "rawob", "dsk", "edsk", "floppy"};

// Whether `name` is a driver a user may name; otherwise false with the
// reason.
bool driver_taken(const std::string &name, std::string &why)
{
    for (const char *taken : DRIVERS_TAKEN)
        if (name == taken)
            return true;
    char *known;
    bool exists = false;
    for (int i = 0; !exists && dsk_type_enum(i, &known) == DSK_ERR_OK; ++i)
        exists = name == known;
    if (!exists) {
        why = "libdsk has no driver named '" + name + "'";
        return false;
    }
    why = "libdsk's driver '" + name + "' is not taken (its files are not checked); use";
    for (size_t i = 0; i < std::size(DRIVERS_TAKEN); ++i)
        why += (i ? ", " : " ") + std::string(DRIVERS_TAKEN[i]);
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

std::unique_ptr<LibdskImage> LibdskImage::open(const std::string &path, const std::string &driver, OpenFor purpose,
                                               std::string &error)
{
    std::unique_ptr<LibdskImage> img(new LibdskImage());
    dg_stdformat(&img->geom, FMT_MGT800, nullptr, nullptr);
    struct stat st;
    if (!stat_image_path(path, st, error))
        return nullptr;
    if (!driver.empty() && !driver_taken(driver, error)) {
        error = path + ": " + error;
        return nullptr;
    }
    std::vector<std::string> drivers;
    if (!driver.empty())
        drivers = {driver};
    else if (S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode))
        drivers = {"floppy"};
    else
        drivers = {"edsk", "dsk"};

    if (!S_ISREG(st.st_mode)) {
        img->path = path;
        if (img->start_libdsk(path, drivers, error))
            return img;
        // A character device that the floppy driver does not take is no
        // drive (/dev/null, a terminal): libdsk's own reason says nothing.
        if (driver.empty() && S_ISCHR(st.st_mode))
            error = path + ": not a disk image: a character device";
        return nullptr;
    }
    char *real = ::realpath(path.c_str(), nullptr);
    img->path = real ? real : path;
    std::free(real);
    img->writable = purpose == OpenFor::Writing && image_writable(img->path);
    if (!(img->lock = ImageLock::take(path, img->writable, error)))
        return nullptr;
    img->checked = drivers.size() > 1 || driver == "edsk" || driver == "dsk";
    // libdsk's writes into the work copy are bounded: for a checked kind by
    // the size of the file's own geometry (set by load()), for any other by
    // the largest .dsk image served or the image's own size if larger.
    img->bound = std::max(LARGEST, static_cast<size_t>(st.st_size));
    // The private copy that libdsk works on, hidden beside the image, or
    // in $TMPDIR (else /tmp) when the image's directory takes no new file.
    // Work copies that killed runs left where this one goes are removed
    // first, once a run for each folder; a raw image is worked on in
    // place and leaves nothing beside it.
    remove_stale_hidden_files_once(directory_of(img->path));
    std::string tmpl = hidden_template(img->path, "work");
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        const char *tmp = std::getenv("TMPDIR");
        const std::string folder = tmp && *tmp ? tmp : "/tmp";
        remove_stale_hidden_files_once(folder);
        tmpl = hidden_template(folder + "/" + base_of(img->path), "work");
        fd = ::mkstemp(tmpl.data());
    }
    if (fd < 0) {
        error = "cannot make a working copy of " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    ::close(fd);
    img->work_path = tmpl; // the destructor removes it
    return img->load(path, drivers, error) ? std::move(img) : nullptr;
}

bool LibdskImage::load(const std::string &shown, const std::vector<std::string> &drivers, std::string &error)
{
    int fd = ::open(work_path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot make a working copy of " + shown + ": " + std::strerror(errno);
        return false;
    }
    bool ok;
    if (checked) {
        // libdsk is given the bytes that were checked, not the file again.
        std::vector<uint8_t> bytes;
        ok = read_file(path, LARGEST, bytes, error);
        if (ok) {
            dskfile::Check c = dskfile::check(bytes.data(), bytes.size());
            if (c.kind == dskfile::Kind::Neither) {
                error = not_readable(drivers);
                ok = false;
            } else if (!c.problem.empty()) {
                error = "cannot use this .dsk image: " + c.problem;
                ok = false;
            } else {
                // The disk has the file's geometry: libdsk is never asked
                // for a track past it (formatting one makes it fail).
                geom.dg_cylinders = static_cast<dsk_pcyl_t>(c.cylinders);
                geom.dg_heads = static_cast<dsk_phead_t>(c.heads);
                bound = dskfile::image_bytes(c.cylinders, c.heads);
            }
        }
        ok = ok && write_all(fd, bytes.data(), bytes.size(), error);
    } else {
        std::vector<uint8_t> bytes;
        ok = read_file(path, bound, bytes, error) && write_all(fd, bytes.data(), bytes.size(), error);
    }
    if (::close(fd) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        error = shown + ": " + error;
        return false;
    }
    return start_libdsk(shown, drivers, error);
}

std::string LibdskImage::not_readable(const std::vector<std::string> &drivers)
{
    return "not a disk image that libdsk's " +
           (drivers.size() > 1 ? std::string("edsk or dsk drivers") : "'" + drivers[0] + "' driver") + " can read";
}

bool LibdskImage::start_libdsk(const std::string &shown, const std::vector<std::string> &drivers, std::string &error)
{
    const std::string &opened = work_path.empty() ? path : work_path;
    dsk_err_t err = DSK_ERR_NOTME;
    for (const auto &d : drivers) {
        err = dsk_open(&dsk, opened.c_str(), d.c_str(), nullptr);
        if (err == DSK_ERR_OK) {
            driver_used = d;
            return true;
        }
    }
    dsk = nullptr;
    error = shown + ": " + (drivers.size() > 1 || err == DSK_ERR_NOTME ? not_readable(drivers) : dsk_strerror(err));
    return false;
}

bool LibdskImage::write_blank(const std::string &file, const std::string &driver, int cylinders, int heads,
                              std::string &error)
{
    if (!driver_taken(driver, error))
        return false;
    DSK_GEOMETRY g{};
    dg_stdformat(&g, FMT_MGT800, nullptr, nullptr);
    g.dg_cylinders = static_cast<dsk_pcyl_t>(cylinders);
    g.dg_heads = static_cast<dsk_phead_t>(heads);
    // What libdsk writes stays within the size of the largest image served.
    FileSizeCap cap(std::max(LARGEST, dskfile::image_bytes(cylinders, heads)));
    DSK_PDRIVER made = nullptr;
    errno = 0;
    dsk_err_t err = dsk_creat(&made, file.c_str(), driver.c_str(), nullptr);
    for (int c = 0; err == DSK_ERR_OK && c < cylinders; ++c)
        for (int h = 0; err == DSK_ERR_OK && h < heads; ++h) {
            DSK_FORMAT ids[SECTORS_PER_TRACK];
            for (int i = 0; i < SECTORS_PER_TRACK; ++i)
                ids[i] = {static_cast<dsk_pcyl_t>(c), static_cast<dsk_phead_t>(h), static_cast<dsk_psect_t>(i + 1),
                          SECTOR_BYTES};
            DSK_GEOMETRY track_geometry = g;
            err = dsk_pformat(made, &track_geometry, static_cast<dsk_pcyl_t>(c), static_cast<dsk_phead_t>(h), ids,
                              0x00);
        }
    // The file is written out when the driver closes.
    if (made) {
        dsk_err_t closed = dsk_close(&made);
        if (err == DSK_ERR_OK)
            err = closed;
    }
    if (err != DSK_ERR_OK)
        error = err == DSK_ERR_SYSERR ? std::strerror(errno) : dsk_strerror(err);
    return err == DSK_ERR_OK;
}

LibdskImage::~LibdskImage()
{
    std::string ignored;
    flush(ignored);
    if (dsk) {
        FileSizeCap cap(bound);
        dsk_close(&dsk);
    }
    if (!work_path.empty())
        ::unlink(work_path.c_str());
}

std::string LibdskImage::driver_name() const { return driver_used; }

int LibdskImage::status_of(dsk_err_t err)
{
    const int status = bios_status_of(err, errno);
    if (status != STATUS_OK)
        failed_why = err == DSK_ERR_SYSERR && errno ? std::strerror(errno) : dsk_strerror(err);
    return status;
}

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
    return status_of(err);
}

int LibdskImage::read_track(int head, int cylinder, uint8_t *data)
{
    if (!inside(head, cylinder, 1))
        return STATUS_NOT_FOUND;
    errno = 0;
    dsk_err_t err = dsk_ptread(dsk, &geom, data, static_cast<dsk_pcyl_t>(cylinder), static_cast<dsk_phead_t>(head));
    return status_of(err);
}

int LibdskImage::write(int head, int cylinder, int sector, const uint8_t *data)
{
    if (!inside(head, cylinder, sector))
        return STATUS_NOT_FOUND;
    if (!may_write())
        return STATUS_WRITE_PROTECTED;
    errno = 0;
    FileSizeCap cap(bound);
    dsk_err_t err = dsk_pwrite(dsk, &geom, data, static_cast<dsk_pcyl_t>(cylinder),
                               static_cast<dsk_phead_t>(head), static_cast<dsk_psect_t>(sector));
    if (err != DSK_ERR_OK)
        return status_of(err);
    dirty = true;
    // An image file keeps the status it records for a sector (a data
    // error, say) through libdsk's write, so such a sector still reads as
    // bad: the write is read back, and one that did not take fails.
    if (!work_path.empty()) {
        uint8_t back[SECTOR_BYTES];
        errno = 0;
        err = dsk_pread(dsk, &geom, back, static_cast<dsk_pcyl_t>(cylinder), static_cast<dsk_phead_t>(head),
                        static_cast<dsk_psect_t>(sector));
        if (err != DSK_ERR_OK)
            return status_of(err);
        if (std::memcmp(back, data, sizeof back) != 0)
            return STATUS_BAD_SECTOR;
    }
    return STATUS_OK;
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
    // libdsk may grow the geometry it is given; the checks keep the disk's.
    DSK_GEOMETRY g = geom;
    errno = 0;
    FileSizeCap cap(bound);
    dsk_err_t err = dsk_pformat(dsk, &g, static_cast<dsk_pcyl_t>(cylinder),
                                static_cast<dsk_phead_t>(head), ids, 0x00);
    if (err == DSK_ERR_OK)
        dirty = true;
    return status_of(err);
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
    // Nothing is put under the name of an image that was removed, nor over
    // a file put in its place: the changes stay in the work copy.
    if (std::string gone = lock->lost(path); !gone.empty()) {
        error = gone;
        return false;
    }
    // libdsk writes its image out when it is closed, within the bound.
    dsk_err_t err;
    {
        FileSizeCap cap(bound);
        errno = 0;
        err = dsk_close(&dsk);
    }
    dsk = nullptr;
    std::string problem;
    if (err != DSK_ERR_OK)
        problem = err == DSK_ERR_SYSERR ? std::strerror(errno) : dsk_strerror(err);
    // What libdsk wrote must be an image that this program opens again.
    std::vector<uint8_t> bytes;
    if (problem.empty() && read_file(work_path, bound, bytes, problem) && checked) {
        dskfile::Check c = dskfile::check(bytes.data(), bytes.size());
        if (!c.problem.empty())
            problem = "libdsk wrote an image that cannot be used: " + c.problem;
    }
    if (!problem.empty()) {
        // libdsk's image is lost, or not fit to replace the file: the
        // changes since the last write-back are lost, and the disk goes on
        // as the image file has it.
        error = path + ": " + problem;
        dirty = false;
        std::string ignored;
        load(path, {driver_used}, ignored);
        return false;
    }
    // The work copy goes on either way: a write-back that failed is tried
    // again by the next flush.
    std::string not_replaced = replace_image(bytes);
    if (not_replaced.empty())
        dirty = false;
    bool reopened = start_libdsk(path, {driver_used}, error);
    if (!not_replaced.empty()) {
        error = path + ": " + not_replaced;
        return false;
    }
    return reopened;
}

std::string LibdskImage::replace_image(const std::vector<uint8_t> &bytes)
{
    AtomicFile replacement(path);
    std::string problem;
    if (!replacement.stream())
        return std::strerror(replacement.error_number());
    if (!write_all(replacement.descriptor(), bytes.data(), bytes.size(), problem))
        return problem;
    // The new image is locked before it takes the old one's name.
    std::unique_ptr<ImageLock> new_lock = ImageLock::on_new_file(replacement.descriptor(), true);
    if (!new_lock)
        return std::strerror(errno);
    if (!replacement.commit())
        return std::strerror(replacement.error_number());
    lock = std::move(new_lock);
    return "";
}
