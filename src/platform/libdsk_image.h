// Disks served through libdsk: .dsk/.edsk image files, real floppy drives
// (/dev/fd*), and any image whose libdsk driver the user names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <libdsk.h>

#include "platform/diskette.h"
#include "platform/image_lock.h"
#include "platform/track_cache.h"

class LibdskImage : public TrackDiskette {
public:
    // Opens `path` with the libdsk driver `driver` (or, when empty, the
    // .dsk drivers "edsk" and "dsk" in turn; "floppy" for a device). A
    // .dsk/.edsk file's structure is checked first and gives the disk its
    // geometry (any other disk has 80 cylinders and 2 heads). An image
    // file is worked on in a private copy (hidden beside it, or in the
    // temporary directory when its directory takes no new file), written
    // back whole by flush() as a new file renamed over the old, so that
    // the image is never left half-old, half-new. An image file opened for
    // reading alone is read-only; an image file is locked (exclusively
    // when writable, shared when read-only) for as long as this lives. nullptr with a reason on
    // failure.
    static std::unique_ptr<LibdskImage> open(const std::string &path, const std::string &driver, OpenFor purpose,
                                             std::string &error);
    // Writes a blank disk of `cylinders` x `heads` into the file `file`
    // with libdsk's `driver`: every track formatted with sectors 1 to 10 of
    // 512 bytes, filled with zeros. False with libdsk's reason on failure.
    static bool write_blank(const std::string &file, const std::string &driver, int cylinders, int heads,
                            std::string &error);
    ~LibdskImage() override;

    int read(int head, int cylinder, int sector, uint8_t *data) override;
    int read_track(int head, int cylinder, uint8_t *data) override;
    int write(int head, int cylinder, int sector, const uint8_t *data) override;
    int format_track(int head, int cylinder, const uint8_t *fields) override;
    bool flush(std::string &error) override;
    int cylinders() const override { return static_cast<int>(geom.dg_cylinders); }
    int heads() const override { return static_cast<int>(geom.dg_heads); }
    std::string name() const override { return path; }
    std::string kind() const override { return "libdsk " + driver_used; }
    std::string failure() const override { return failed_why; }
    // The libdsk driver serving the disk.
    std::string driver_name() const;

private:
    LibdskImage() = default;
    bool inside(int head, int cylinder, int sector) const;
    bool may_write();
    // The status of libdsk's `err` (errno as it left it), its reason kept
    // for failure().
    int status_of(dsk_err_t err);
    // Fills the work copy from the image file (checked first, for the
    // .dsk kinds) and opens it; false with a reason naming `shown`.
    bool load(const std::string &shown, const std::vector<std::string> &drivers, std::string &error);
    // Opens the work copy (or the device) with the first of `drivers`
    // that takes it.
    bool start_libdsk(const std::string &shown, const std::vector<std::string> &drivers, std::string &error);
    static std::string not_readable(const std::vector<std::string> &drivers);
    // Puts `bytes` in the image file's place, whole, and moves the lock to
    // it: "" or the reason it failed.
    std::string replace_image(const std::vector<uint8_t> &bytes);

    std::string path;        // the image (or device) the user named
    std::string work_path;   // the private copy libdsk works on ("" for a device)
    std::string driver_used; // the driver that accepted the image
    std::unique_ptr<ImageLock> lock; // on the image file (none for a device)
    DSK_PDRIVER dsk = nullptr;
    DSK_GEOMETRY geom{};
    bool writable = true;
    bool dirty = false;
    std::string failed_why; // the reason of the last access that failed
    bool checked = false; // the file's structure is checked before libdsk reads it
    size_t bound = SIZE_MAX; // the most bytes libdsk may write into the work copy
};

// The BIOS status nearest to a libdsk error (`err_no`: errno for
// DSK_ERR_SYSERR).
int bios_status_of(dsk_err_t err, int err_no);
