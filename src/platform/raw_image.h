// A raw disk image file (.mgt: sides alternating per cylinder; .img: all
// of side 0, then side 1), read into memory a group of tracks at a time
// as it is first read, and written back in place at each flush: the
// data sectors in the order of their writes, made durable, and then the
// directory sectors likewise.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/diskette.h"
#include "platform/held_bytes.h"
#include "platform/image_lock.h"

class RawImage : public Diskette {
public:
    enum class Order { Alternating, SideBySide };
    // Opens an image whose geometry follows from its size; on failure
    // returns nullptr with a reason. An image that cannot be opened for
    // writing, or opened for reading alone, is opened read-only. The image
    // is locked (exclusively when writable, shared when read-only) for as
    // long as this lives. A file that another program
    // makes shorter or longer, or removes or replaces by another file
    // under its name, is noticed at the first access after a flush (and at
    // a flush with writes to make), which fails (and the file is never
    // written to), and told by the next flush; once the file has its size
    // (and its name) again it is read afresh.
    static std::unique_ptr<RawImage> open(const std::string &path, Order order, OpenFor purpose, std::string &error);
    // The geometry of a raw image of `size` bytes (80x2, 80x1 or 40x1);
    // false for any other size.
    static bool geometry_of_size(long long size, int &cylinders, int &heads);
    ~RawImage() override;

    int read(int head, int cylinder, int sector, uint8_t *data) override;
    int write(int head, int cylinder, int sector, const uint8_t *data) override;
    int format_track(int head, int cylinder, const uint8_t *fields) override;
    bool flush(std::string &error) override;
    void set_directory_tracks(int tracks) override { directory_tracks = tracks; }
    void order_point() override;
    int cylinders() const override { return cyls; }
    int heads() const override { return hds; }
    std::string name() const override { return path; }
    std::string kind() const override
    {
        return order == Order::Alternating ? "raw image, sides alternating" : "raw image, side after side";
    }
    std::string failure() const override;
    // The bytes read from the file so far (for the tests of what an
    // access loads).
    long long bytes_loaded() const { return loaded; }

private:
    // A write since the flush: its sector (index in file order) and, once
    // a later write to the sector has replaced its bytes in `bytes`, where
    // they were kept in `superseded` (in sectors); NOT_KEPT while `bytes`
    // holds them.
    // The writes between two order points are one stage: written back
    // after those of the stage before are durable.
    struct Pending {
        uint32_t sector;
        uint32_t kept;
        uint32_t stage;
        bool directory; // a directory sector: written after the stage's others
    };
    static constexpr uint32_t NOT_KEPT = UINT32_MAX;

    RawImage(std::string p, int fd, std::unique_ptr<ImageLock> l, bool w, Order o, int c, int h);
    // A sector's place in the file, counted in sectors.
    uint32_t index(int head, int cylinder, int sector) const;
    bool inside(int head, int cylinder, int sector) const;
    bool make_writable();
    // Whether the file still has the size of the geometry and the path
    // still names it; false (noted for the next flush) when another
    // program changed its size, or removed or replaced it.
    bool still_the_image();
    // The size check of the first access after a flush, and forgetting
    // what was read of a file that has its size again (it is read afresh);
    // false while the size is wrong.
    bool usable();
    // Reads from the file the sectors of `sector`'s group of tracks that
    // `bytes` does not hold yet; false when the file cannot give them.
    bool load_group(uint32_t sector);
    // Makes the memory of `sector`'s group ready the first time the group
    // is used: otherwise each 4 KB page of it would cost a fault of its
    // own.
    void prepare_group(uint32_t sector);
    // Writes the pending writes stage by stage: the data sectors in the
    // order they were written, fsync, then the directory sectors, fsync.
    bool write_back();
    // Writes the pending writes `picked` names, in that order, each run of
    // writes to consecutive sectors in one call; false (errno set) when
    // one fails.
    bool write_runs(const std::vector<size_t> &picked);
    // Writes `length` bytes at `at` of the file, false (errno set) when it
    // cannot.
    bool write_out(const uint8_t *data, size_t length, size_t at);

    std::string path;
    int fd;
    std::unique_ptr<ImageLock> lock;
    bool writable;
    Order order;
    int cyls, hds;
    std::string lost; // why the path no longer serves (size, removed, replaced), for the next flush
    int read_errno = 0; // of the last read of the file that failed
    bool size_checked = false; // since the last flush
    bool stale = false;        // `bytes` no longer mirror the file
    long long loaded = 0;
    HeldBytes bytes;                       // the image in file order, where `known`
    std::vector<uint8_t> prepared;         // per group: its memory is made ready
    std::vector<uint8_t> known;            // per sector: `bytes` hold the file's or a write's
    std::vector<Pending> pending;          // the writes since the flush, in order
    uint32_t stage = 0;                    // of the next write
    int directory_tracks = 0;
    std::vector<uint32_t> latest;          // per sector: 1 + its last entry in `pending`, or 0
    std::vector<uint8_t> superseded;       // bytes of pending writes that later ones replaced
};
