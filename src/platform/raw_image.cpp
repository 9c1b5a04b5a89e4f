// Raw image files held in memory: a group of tracks is read from the file
// the first time one of its sectors is read, sector accesses are copies,
// and the writes go to the file when a command ends: the data sectors in
// the order they were made, fsync, then the directory sectors, fsync. The
// file's size is checked once per command.
#include "platform/raw_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Tracks (in file order) read from the file together: with the sides
// alternating, a disk's directory (tracks 0 to 3 of side 0) is one group,
// and reading a whole 800 KB disk takes 20 reads.
constexpr uint32_t LOAD_TRACKS = 8;
constexpr uint32_t GROUP_SECTORS = LOAD_TRACKS * SECTORS_PER_TRACK;

} // namespace

RawImage::RawImage(std::string p, int f, std::unique_ptr<ImageLock> l, bool w, Order o, int c, int h)
    : path(std::move(p)), fd(f), lock(std::move(l)), writable(w), order(o), cyls(c), hds(h),
      bytes(static_cast<size_t>(c) * static_cast<size_t>(h) * SECTORS_PER_TRACK * SECTOR_BYTES)
{
    const auto sectors = static_cast<size_t>(cyls) * static_cast<size_t>(hds) * SECTORS_PER_TRACK;
    known.assign(sectors, 0);
    latest.assign(sectors, 0);
    prepared.assign((sectors + GROUP_SECTORS - 1) / GROUP_SECTORS, 0);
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

std::unique_ptr<RawImage> RawImage::open(const std::string &path, Order order, OpenFor purpose, std::string &error)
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
    bool writable = purpose == OpenFor::Writing;
    int fd = writable ? ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK) : -1;
    if (!writable || (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))) {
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
    return std::unique_ptr<RawImage>(new RawImage(path, fd, std::move(lock), writable, order, c, h));
}

void RawImage::prepare_group(uint32_t sector)
{
    const uint32_t g = sector / GROUP_SECTORS;
    if (prepared[g])
        return;
    prepared[g] = 1;
    const uint32_t end = std::min((g + 1) * GROUP_SECTORS, static_cast<uint32_t>(known.size()));
    bytes.ready(size_t{g} * GROUP_SECTORS * SECTOR_BYTES, size_t{end - g * GROUP_SECTORS} * SECTOR_BYTES);
}

bool RawImage::load_group(uint32_t sector)
{
    const uint32_t first = sector / GROUP_SECTORS * GROUP_SECTORS;
    const uint32_t end = std::min(first + GROUP_SECTORS, static_cast<uint32_t>(known.size()));
    // The sectors written since they were loaded (or never loaded) keep
    // their bytes: each stretch of the others is one read.
    for (uint32_t s = first; s < end;) {
        if (known[s]) {
            ++s;
            continue;
        }
        uint32_t stop = s;
        while (stop < end && !known[stop])
            ++stop;
        const size_t at = static_cast<size_t>(s) * SECTOR_BYTES, length = (stop - s) * size_t{SECTOR_BYTES};
        for (size_t done = 0; done < length;) {
            ssize_t n = ::pread(fd, bytes.get() + at + done, length - done, static_cast<off_t>(at + done));
            if (n <= 0) {
                read_errno = n < 0 ? errno : 0;
                // A file cut short since this command's size check is
                // told as such.
                still_the_image();
                return false;
            }
            done += static_cast<size_t>(n);
        }
        loaded += static_cast<long long>(length);
        std::fill(known.begin() + s, known.begin() + stop, uint8_t{1});
        s = stop;
    }
    return true;
}

bool RawImage::inside(int head, int cylinder, int sector) const
{
    return head >= 0 && head < hds && cylinder >= 0 && cylinder < cyls && sector >= 1 &&
           sector <= SECTORS_PER_TRACK;
}

uint32_t RawImage::index(int head, int cylinder, int sector) const
{
    const int track = order == Order::Alternating ? cylinder * hds + head : head * cyls + cylinder;
    return static_cast<uint32_t>(track * SECTORS_PER_TRACK + sector - 1);
}

bool RawImage::still_the_image()
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_size != static_cast<off_t>(cyls) * hds * SECTORS_PER_TRACK * SECTOR_BYTES)
        lost = path + " changed size on the disk";
    else
        lost = image_path_lost(path, fd);
    if (lost.empty())
        return true;
    stale = true;
    return false;
}

bool RawImage::usable()
{
    if (!lost.empty())
        return false;
    if (!size_checked) {
        if (!still_the_image())
            return false;
        size_checked = true;
    }
    // The file was another size for a while: what it holds now counts.
    if (stale) {
        std::fill(known.begin(), known.end(), uint8_t{0});
        stale = false;
    }
    return true;
}

std::string RawImage::failure() const
{
    if (!lost.empty())
        return lost;
    return read_errno ? std::strerror(read_errno) : "";
}

int RawImage::read(int head, int cylinder, int sector, uint8_t *data)
{
    if (!inside(head, cylinder, sector))
        return STATUS_NOT_FOUND;
    if (!usable())
        return STATUS_CONTROLLER;
    const uint32_t at = index(head, cylinder, sector);
    if (!known[at]) {
        prepare_group(at);
        if (!load_group(at))
            return STATUS_CONTROLLER;
    }
    std::memcpy(data, bytes.get() + static_cast<size_t>(at) * SECTOR_BYTES, SECTOR_BYTES);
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
    // Only the file that was opened, not one put under its name since.
    struct stat opened, now;
    if (::fstat(fd, &opened) != 0 || ::fstat(f, &now) != 0 || opened.st_dev != now.st_dev ||
        opened.st_ino != now.st_ino || !lock->make_exclusive()) {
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
    const uint32_t at = index(head, cylinder, sector);
    prepare_group(at);
    uint8_t *held = bytes.get() + static_cast<size_t>(at) * SECTOR_BYTES;
    // A sector written again straight after is one write; written again
    // after others, its earlier write keeps its bytes for the flush.
    const bool straight_after =
        latest[at] != 0 && latest[at] == pending.size() && pending.back().stage == stage;
    if (!straight_after) {
        if (latest[at] != 0) {
            pending[latest[at] - 1].kept = static_cast<uint32_t>(superseded.size() / SECTOR_BYTES);
            superseded.insert(superseded.end(), held, held + SECTOR_BYTES);
        }
        pending.push_back({at, NOT_KEPT, stage, head == 0 && cylinder < directory_tracks});
        latest[at] = static_cast<uint32_t>(pending.size());
    }
    std::memcpy(held, data, SECTOR_BYTES);
    known[at] = 1;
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

bool RawImage::write_out(const uint8_t *data, size_t length, size_t at)
{
    for (size_t done = 0; done < length;) {
        ssize_t n = ::pwrite(fd, data + done, length - done, static_cast<off_t>(at + done));
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool RawImage::write_runs(const std::vector<size_t> &picked)
{
    std::vector<uint8_t> gathered;
    for (size_t i = 0; i < picked.size();) {
        size_t end = i + 1;
        bool in_place = pending[picked[i]].kept == NOT_KEPT;
        // A run is of writes made one after another, to sectors one after
        // another: a kill within it leaves the writes up to some point.
        while (end < picked.size() && picked[end] == picked[end - 1] + 1 &&
               pending[picked[end]].sector == pending[picked[end - 1]].sector + 1) {
            in_place = in_place && pending[picked[end]].kept == NOT_KEPT;
            ++end;
        }
        const size_t at = static_cast<size_t>(pending[picked[i]].sector) * SECTOR_BYTES;
        const size_t length = (end - i) * SECTOR_BYTES;
        const uint8_t *data = bytes.get() + at;
        // A run with a write that a later one replaced in `bytes`.
        if (!in_place) {
            gathered.resize(length);
            for (size_t k = i; k < end; ++k) {
                const Pending &p = pending[picked[k]];
                std::memcpy(gathered.data() + (k - i) * SECTOR_BYTES,
                            p.kept == NOT_KEPT ? bytes.get() + static_cast<size_t>(p.sector) * SECTOR_BYTES
                                               : superseded.data() + static_cast<size_t>(p.kept) * SECTOR_BYTES,
                            SECTOR_BYTES);
            }
            data = gathered.data();
        }
        if (!write_out(data, length, at))
            return false;
        i = end;
    }
    return true;
}

// A kill or a failure part way leaves no directory sector on the disk
// that names data not there yet: in each stage the data sectors are
// written and made durable first. Within each kind, one call writes its
// sectors in file picked, which is the picked its run of writes was made in.
bool RawImage::write_back()
{
    std::vector<size_t> picked;
    for (size_t first = 0; first < pending.size();) {
        size_t end = first;
        while (end < pending.size() && pending[end].stage == pending[first].stage)
            ++end;
        for (const bool directory : {false, true}) {
            picked.clear();
            for (size_t i = first; i < end; ++i)
                if (pending[i].directory == directory)
                    picked.push_back(i);
            if (!picked.empty() && (!write_runs(picked) || ::fsync(fd) != 0))
                return false;
        }
        first = end;
    }
    return true;
}

void RawImage::order_point()
{
    if (!pending.empty() && pending.back().stage == stage)
        ++stage;
}

bool RawImage::flush(std::string &error)
{
    if (!pending.empty()) {
        // Never written into a file of another size: the writes since the
        // last flush are then dropped, and the file is read again once it
        // has its size back.
        if (lost.empty())
            still_the_image();
        // A write-back that failed is not tried again: a second fsync()
        // need not fail for the data the first one lost, and the directory
        // would follow it onto the disk. The file is read again instead.
        const bool failed = lost.empty() && !write_back();
        if (failed) {
            error = path + ": " + std::strerror(errno);
            stale = true;
        }
        for (const Pending &p : pending)
            latest[p.sector] = 0;
        pending.clear();
        superseded.clear();
        stage = 0;
        if (failed) {
            size_checked = false;
            return false;
        }
    }
    size_checked = false;
    // Told once for the accesses that found it, so that the disk can still
    // be taken out.
    if (!lost.empty()) {
        error = lost;
        lost.clear();
        return false;
    }
    return true;
}
