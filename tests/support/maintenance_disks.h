// Test support for the maintenance tests: disks built sector by sector, a flaky diskette, a report log.
// Files are laid out sector by sector so that one defect at a time can be
// put into an entry, a map or a chain; the diskette's formats and verifies
// can fail a given number of times; the log keeps the reports of a volume
// that has no console.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/volume.h"
#include "ops/select.h"
#include "platform/memory_diskette.h"
#include "support/report_log.h"

struct Sec {
    uint8_t t, s;
};

// Writes directory entry n (1-based) of a file of `type` whose data lie on
// `chain` in that order: the count, first sector and map follow the chain;
// types 1 to 4 get a 9-byte header in entry bytes 211-219 and at the start
// of the data; every data byte is a pattern of n and its position (a
// BASIC program: one line, 10 REM and letters, that fills it); the last
// sector links to 0, 0. An empty chain gives count 0 and first 0, 0.
void put_file(MemoryDiskette &d, unsigned n, uint8_t type, const char *name, const std::vector<Sec> &chain);
// The entry in place, and its map bit for one sector set or cleared.
uint8_t *entry_of(MemoryDiskette &d, unsigned n);
void set_map_bit(MemoryDiskette &d, unsigned n, Sec sec, bool on);
// Points the link of `from` at `to`.
void set_link(MemoryDiskette &d, Sec from, Sec to);
// The record the selection screen hands over for entry n.
file_info info_of(MemoryDiskette &d, unsigned n);

// The layout most maintenance tests start from: entry 1, "other", a code
// file in use on track 4, sectors 1-2; entry 2, "victim", a file of
// `victim_type` (0: erased, its entry otherwise that of a BASIC program)
// on track 5, sectors 1-3.
constexpr unsigned OTHER = 1, VICTIM = 2;
void two_files(MemoryDiskette &d, uint8_t victim_type);

// A memory disk that fails the first `format_failures` formats and the
// first `verify_failures` verifies of one track side, and records the
// resets, the media type and each address-field list it is given.
class FlakyDiskette : public MemoryDiskette {
public:
    using MemoryDiskette::MemoryDiskette;
    int format_track(int head, int cylinder, const uint8_t *fields) override;
    int verify(int head, int cylinder, int first, int count) override;
    void reset() override { ++resets; }
    void set_media(int highest_cylinder, int sectors) override
    {
        media_cylinder = highest_cylinder;
        media_sectors = sectors;
    }

    int fail_head = 0, fail_cylinder = 0;
    int format_failures = 0, verify_failures = 0;
    unsigned resets = 0;
    int media_cylinder = -1, media_sectors = -1;
    std::vector<std::array<uint8_t, 40>> fields_seen;
};

// A volume over a disk in memory in drive A:, its reports kept in a log,
// and no console at all: an operation that printed or waited for a key
// would stop the test.
struct QuietVolume {
    explicit QuietVolume(std::unique_ptr<MemoryDiskette> d = std::make_unique<MemoryDiskette>());

    DriveBay bay;
    MemoryDiskette *disk;
    ReportLog log;
    Volume vol{bay, log};
};
