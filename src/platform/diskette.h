// The diskette service: the two +D/DISCiPLE drives, each holding a disk
// back end (an image file, a real floppy, or memory for tests), reached
// through biosdisk() with the PC BIOS's commands and status bytes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

struct stat;

// What an image file is opened for: writing (read-write when the file
// allows it, read-only otherwise, under an exclusive lock while writable),
// or reading alone (read-only under a shared lock, which other readers may
// hold at once and which keeps writers out).
enum class OpenFor : uint8_t { Writing, Reading };

// BIOS diskette commands.
enum : int {
    BIOS_RESET = 0,
    BIOS_READ = 2,
    BIOS_WRITE = 3,
    BIOS_VERIFY = 4,
    BIOS_FORMAT = 5,
    BIOS_SET_MEDIA = 0x18,
};

// BIOS status bytes that the program tells apart.
enum : int {
    STATUS_OK = 0,
    STATUS_BAD_COMMAND = 1,
    STATUS_ADDRESS_MARK = 2,
    STATUS_WRITE_PROTECTED = 3,
    STATUS_NOT_FOUND = 4,
    STATUS_DISK_CHANGED = 6,
    STATUS_DMA_OVERRUN = 8,
    STATUS_BAD_SECTOR = 10,
    STATUS_BAD_TRACK = 11,
    STATUS_UNSUPPORTED_TRACK = 12,
    STATUS_CRC = 0x10,
    STATUS_CONTROLLER = 0x20,
    STATUS_SEEK = 0x40,
    STATUS_NO_DISK = 0x80,
};

constexpr int SECTOR_BYTES = 512;
constexpr int SECTORS_PER_TRACK = 10;

// One disk in a drive. Addresses are checked by the back end against its
// own geometry: an address outside it gives STATUS_NOT_FOUND.
class Diskette {
public:
    virtual ~Diskette() = default;
    virtual int read(int head, int cylinder, int sector, uint8_t *data) = 0;
    virtual int write(int head, int cylinder, int sector, const uint8_t *data) = 0;
    // Formats one track side: the 10 sectors read back as zeros afterwards.
    // `fields` is the 40-byte address-field list (cylinder, head, sector,
    // size code for each sector).
    virtual int format_track(int head, int cylinder, const uint8_t *fields) = 0;
    // Reads back `count` sectors from `first` on; 0 when all can be read.
    virtual int verify(int head, int cylinder, int first, int count);
    virtual void reset() {}
    virtual void set_media(int /*highest_cylinder*/, int /*sectors*/) {}
    // Makes every write so far durable; false (with a reason) on failure.
    // A back end that holds writes until the flush makes the sectors of
    // the directory (the first `tracks` cylinders of head 0, as last set)
    // durable after all the others, so that no directory sector names data
    // that is not on the disk yet.
    virtual bool flush(std::string & /*error*/) { return true; }
    virtual void set_directory_tracks(int /*tracks*/) {}
    // Every write so far becomes durable, directory included, before any
    // later one (a sector about to be written again, whose directory
    // entry is gone only in writes since the last flush).
    virtual void order_point() {}
    virtual int cylinders() const = 0;
    virtual int heads() const = 0;
    // The name shown to the user (the image path).
    virtual std::string name() const = 0;
    // What kind of disk it is, in a few words ("raw image, sides
    // alternating", "libdsk edsk"); "disk" for one that does not say.
    virtual std::string kind() const { return "disk"; }
    // Why the last access that failed did, in the system's words ("" when
    // the back end has none), to go beside its status.
    virtual std::string failure() const { return ""; }
};

// What a back end's image path names, as stat() gives it into `st`; false
// with "PATH: reason" when nothing can be found there, or with "PATH: is a
// directory, not a disk image".
bool stat_image_path(const std::string &path, struct stat &st, std::string &error);

// Whether `path` still names the open file `fd` (the same device and
// inode): "" when it does, else "PATH was removed from the disk" or "PATH
// was replaced on the disk by another file". A write-back into a file that
// no longer has the image's name would be lost.
std::string image_path_lost(const std::string &path, int fd);

// The drive parameter table in use (the BIOS's diskette parameters).
using DriveParams = std::array<uint8_t, 11>;

// The two +D/DISCiPLE drives, A: (0) and B: (1), with the BIOS diskette
// service over them. A drive without a disk answers STATUS_NO_DISK; the
// first access after a disk change answers STATUS_DISK_CHANGED.
class DriveBay {
public:
    DriveBay() = default;
    DriveBay(const DriveBay &) = delete;
    DriveBay &operator=(const DriveBay &) = delete;
    ~DriveBay() { close(); }

    // `buffer` is one sector (or, for BIOS_FORMAT, the 40-byte
    // address-field list).
    int biosdisk(int cmd, int drive, int head, int track, int sector, int nsects, void *buffer);

    // Puts a disk into a drive (nullptr empties it). `changed` makes the
    // next access report STATUS_DISK_CHANGED, as a real drive does after a
    // swap.
    void insert(int drive, std::unique_ptr<Diskette> disk, bool changed);
    Diskette *disk_in(int drive) const;
    // The reason of the disk in `drive` for its last failed access.
    std::string failure(int drive) const;
    // The next access to the drive reports STATUS_DISK_CHANGED once.
    void mark_changed(int drive);

    // Installing a parameter table returns the previous one.
    DriveParams install_params(const DriveParams &params);

    // Makes the writes of both drives durable. Returns false, with the
    // reason, when a disk could not be written out.
    bool flush(std::string &error);
    // How many flushes and disk changes there have been: what was made
    // durable before one of them is no concern of the writes after it.
    unsigned long flushes() const { return flush_count; }
    // Flushes and removes both disks (exit).
    void close();

private:
    struct Slot {
        std::unique_ptr<Diskette> disk;
        bool changed = false;
    };
    Slot slots[2];
    unsigned long flush_count = 0;
    DriveParams params = {0xDF, 0x02, 0x25, 0x02, 0x09, 0x2A, 0xFF, 0x50, 0xF6, 0x0F, 0x08};
};
