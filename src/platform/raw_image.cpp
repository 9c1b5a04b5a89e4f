// Raw image files held in memory: sector accesses are copies, and the
// sectors written go to the file, then fsync, when a command ends. The
// file's size is checked once per command.
#include "platform/raw_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

RawImage::RawImage(std::string p, int f, std::unique_ptr<ImageLock> l, bool w, Order o, int c, int h)
    : path(std::move(p)), fd(f), lock(std::move(l)), writable(w), order(o), cyls(c), hds(h)
{
}

RawImage::~RawImage()
{
    std::string ignored;
    flush(ignored);
    ::close(fd);
}

bool RawImage::geometry_of_size(long long size, int &cylinders, int &heads)
{
    switch (size) {
    case 819200: cylinders = 80; heads = 2; return true;
    case 409600: cylinders = 80; heads = 1; return true;
    case 204800: cylinders = 40; heads = 1; return true;
    default: return false;
    }
}

std::unique_ptr<RawImage> RawImage::open(const std::string &path, Order order, std::string &error)
{
    struct stat st;
    if (!stat_image_path(path, st, error))
        return nullptr;
    if (!S_ISREG(st.st_mode)) {
        error = path + ": not a disk image file";
        return nullptr;
    }
    int c, h;
    if (!geometry_of_size(st.st_size, c, h)) {
        error = path + ": a raw disk image must be 819200, 409600 or 204800 bytes long, not " +
                std::to_string(st.st_size);
        return nullptr;
    }
    // O_NONBLOCK: a file swapped for a FIFO since the check never blocks.
    bool writable = true;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        writable = false;
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    }
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = path + ": not a disk image file";
        return nullptr;
    }
    auto lock = ImageLock::take(path, writable, error);
    if (!lock) {
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<RawImage> image(new RawImage(path, fd, std::move(lock), writable, order, c, h));
    if (!image->load()) {
        error = path + ": " + std::strerror(errno ? errno : EIO);
        return nullptr;
    }
    return image;
}

bool RawImage::load()
{
    const size_t size = static_cast<size_t>(cyls) * static_cast<size_t>(hds) * SECTORS_PER_TRACK * SECTOR_BYTES;
    // Not zeroed first: every byte is read from the file.
    if (!bytes)
        bytes.reset(new uint8_t[size]);
    changed.assign(size / SECTOR_BYTES, 0);
    changed_order.clear();
    errno = 0;
    for (size_t done = 0; done < size;) {
        ssize_t n = ::pread(fd, bytes.get() + done, size - done, static_cast<off_t>(done));
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    stale = false;
    return true;
}

bool RawImage::inside(int head, int cylinder, int sector) const
{
    return head >= 0 && head < hds && cylinder >= 0 && cylinder < cyls && sector >= 1 &&
           sector <= SECTORS_PER_TRACK;
}

long long RawImage::offset(int head, int cylinder, int sector) const
{
    long long track_index = order == Order::Alternating ? static_cast<long long>(cylinder) * hds + head
                                                        : static_cast<long long>(head) * cyls + cylinder;
    return (track_index * SECTORS_PER_TRACK + sector - 1) * SECTOR_BYTES;
}

bool RawImage::size_holds()
{
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size == static_cast<off_t>(cyls) * hds * SECTORS_PER_TRACK * SECTOR_BYTES)
        return true;
    size_changed = true;
    stale = true;
    return false;
}

bool RawImage::usable()
{
    if (size_changed)
        return false;
    if (!size_checked) {
        if (!size_holds())
            return false;
        size_checked = true;
    }
    // The file was another size for a while: what it holds now counts.
    if (stale && !load()) {
        size_changed = true;
        return false;
    }
    return true;
}

int RawImage::read(int head, int cylinder, int sector, uint8_t *data)
{
    if (!inside(head, cylinder, sector))
        return STATUS_NOT_FOUND;
    if (!usable())
        return STATUS_CONTROLLER;
    std::memcpy(data, bytes.get() + offset(head, cylinder, sector), SECTOR_BYTES);
    return STATUS_OK;
}

// A read-only image is tried again for writing, so that a user who makes
// the file writable and answers Y goes on (unless another program reads
// it meanwhile).
bool RawImage::make_writable()
{
    if (writable)
        return true;
    int f = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (f < 0)
        return false;
    if (!lock->make_exclusive()) {
        ::close(f);
        return false;
    }
    ::close(fd);
    fd = f;
    writable = true;
    return true;
}

int RawImage::write(int head, int cylinder, int sector, const uint8_t *data)
{
    if (!inside(head, cylinder, sector))
        return STATUS_NOT_FOUND;
    if (!make_writable())
        return STATUS_WRITE_PROTECTED;
    // A write into a shortened file would make it a size that no start
    // takes.
    if (!usable())
        return STATUS_CONTROLLER;
    const long long at = offset(head, cylinder, sector);
    std::memcpy(bytes.get() + at, data, SECTOR_BYTES);
    const auto index = static_cast<uint32_t>(at / SECTOR_BYTES);
    if (!changed[index]) {
        changed[index] = 1;
        changed_order.push_back(index);
    }
    return STATUS_OK;
}

int RawImage::format_track(int head, int cylinder, const uint8_t *)
{
    uint8_t zeros[SECTOR_BYTES] = {};
    for (int s = 1; s <= SECTORS_PER_TRACK; ++s)
        if (int status = write(head, cylinder, s, zeros))
            return status;
    return STATUS_OK;
}

bool RawImage::write_back()
{
    for (size_t i = 0; i < changed_order.size();) {
        // A run of sectors that follow each other in the file.
        size_t end = i + 1;
        while (end < changed_order.size() && changed_order[end] == changed_order[end - 1] + 1)
            ++end;
        const size_t at = static_cast<size_t>(changed_order[i]) * SECTOR_BYTES;
        const size_t length = (end - i) * SECTOR_BYTES;
        for (size_t done = 0; done < length;) {
            ssize_t n = ::pwrite(fd, bytes.get() + at + done, length - done, static_cast<off_t>(at + done));
            if (n <= 0) {
                if (n == 0)
                    errno = EIO;
                return false;
            }
            done += static_cast<size_t>(n);
        }
        i = end;
    }
    return ::fsync(fd) == 0;
}

bool RawImage::flush(std::string &error)
{
    if (!changed_order.empty()) {
        // Never written into a file of another size: the writes since the
        // last flush are then dropped, and the file is read again once it
        // has its size back.
        if (!size_changed)
            size_holds();
        if (!size_changed && !write_back()) {
            error = path + ": " + std::strerror(errno);
            return false;
        }
        for (uint32_t index : changed_order)
            changed[index] = 0;
        changed_order.clear();
    }
    size_checked = false;
    // Told once for the accesses that found it, so that the disk can still
    // be taken out.
    if (size_changed) {
        size_changed = false;
        error = path + " changed size on the disk";
        return false;
    }
    return true;
}
