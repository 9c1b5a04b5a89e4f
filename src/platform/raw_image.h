// A raw disk image file (.mgt: sides alternating per cylinder; .img: all
// of side 0, then side 1), held in memory while it is open and written
// back in place, sector by sector, at each flush.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/diskette.h"
#include "platform/image_lock.h"

class RawImage : public Diskette {
public:
    enum class Order { Alternating, SideBySide };
    // Opens an image whose geometry follows from its size; on failure
    // returns nullptr with a reason. An image that cannot be opened for
    // writing is opened read-only. The image is locked (exclusively when
    // writable) for as long as this lives. A file that another program
    // makes shorter or longer is noticed at the first access after a flush
    // (and at a flush with writes to make), which fails (and the file is
    // never written to), and told by the next flush; once the file has its
    // size again it is read afresh.
    static std::unique_ptr<RawImage> open(const std::string &path, Order order, std::string &error);
    // The geometry of a raw image of `size` bytes (80x2, 80x1 or 40x1);
    // false for any other size.
    static bool geometry_of_size(long long size, int &cylinders, int &heads);
    ~RawImage() override;

    int read(int head, int cylinder, int sector, uint8_t *data) override;
    int write(int head, int cylinder, int sector, const uint8_t *data) override;
    int format_track(int head, int cylinder, const uint8_t *fields) override;
    bool flush(std::string &error) override;
    int cylinders() const override { return cyls; }
    int heads() const override { return hds; }
    std::string name() const override { return path; }

private:
    RawImage(std::string p, int fd, std::unique_ptr<ImageLock> l, bool w, Order o, int c, int h);
    long long offset(int head, int cylinder, int sector) const;
    bool inside(int head, int cylinder, int sector) const;
    bool make_writable();
    // Whether the file still has the size of the geometry; false (noted
    // for the next flush) when another program changed it.
    bool size_holds();
    // The size check of the first access after a flush, and the reload of
    // a file that has its size again; false while the size is wrong.
    bool usable();
    // Reads the whole file into `bytes`.
    bool load();
    // Writes the changed sectors in the order of their first change since
    // the last flush, consecutive ones in one call.
    bool write_back();

    std::string path;
    int fd;
    std::unique_ptr<ImageLock> lock;
    bool writable;
    Order order;
    int cyls, hds;
    bool size_changed = false;
    bool size_checked = false; // since the last flush
    bool stale = false;        // `bytes` no longer mirror the file
    std::unique_ptr<uint8_t[]> bytes;      // the whole image, in file order
    std::vector<uint8_t> changed;          // per sector: written since the flush
    std::vector<uint32_t> changed_order;   // those sectors, first change first
};
