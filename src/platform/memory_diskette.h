// A disk held in memory, for tests: any geometry, and any BIOS status
// answered at a chosen access or on a chosen sector.
#pragma once

#include <cstdint>
#include <string>
#include <functional>
#include <vector>

#include "platform/diskette.h"

class MemoryDiskette : public Diskette {
public:
    // A blank (all-zero) disk.
    explicit MemoryDiskette(int cylinders = 80, int heads = 2);

    int read(int head, int cylinder, int sector, uint8_t *data) override;
    int write(int head, int cylinder, int sector, const uint8_t *data) override;
    int format_track(int head, int cylinder, const uint8_t *fields) override;
    int verify(int head, int cylinder, int first, int count) override;
    int cylinders() const override { return cyls; }
    int heads() const override { return hds; }
    std::string name() const override { return "memory"; }
    std::string kind() const override { return "memory"; }

    // The image in .mgt order (cylinder 0 head 0, cylinder 0 head 1, ...).
    std::vector<uint8_t> &image() { return bytes; }
    // Byte offset of a sector in image().
    size_t offset(int head, int cylinder, int sector) const;
    // The sector named by a +D/DISCiPLE track code (bit 7 = side).
    uint8_t *sector_data(int track_code, int sector);

    // Answers `status` at access number `n` (1-based, counting every read,
    // write, format and verify since the disk was made), and at every
    // later access too when `from_then_on`.
    void fail_at(unsigned n, int status, bool from_then_on = false);
    // Answers `status` at every access to one sector (a bad sector).
    void fail_sector(int head, int cylinder, int sector, int status);
    // Writes give STATUS_WRITE_PROTECTED while set.
    bool write_protected = false;
    // Called before each read, when set: what another program does at
    // that moment of a command.
    std::function<void(int head, int cylinder, int sector)> on_read;

    unsigned accesses = 0, reads = 0, writes = 0, formats = 0, verifies = 0;

private:
    int injected(int head, int cylinder, int sector);
    bool inside(int head, int cylinder, int sector) const;

    int cyls, hds;
    std::vector<uint8_t> bytes;
    unsigned fail_access = 0;
    int fail_status = 0;
    bool fail_persist = false;
    struct BadSector {
        int head, cylinder, sector, status;
    };
    std::vector<BadSector> bad;
};
