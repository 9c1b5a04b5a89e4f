// The disk context: one +D/DISCiPLE disk in a drive, with its geometry,
// the sector in hand and its cache, and the allocation map of the disk.
#pragma once

#include <cstdint>

#include "core/directory_cache.h"
#include "core/interaction.h"
#include "core/layout.h"
#include "platform/diskette.h"

// How the disk is laid out: tracks per side, sides, directory tracks.
struct Geometry {
    uint8_t tracks = 80;
    uint8_t sides = 2;
    uint8_t dir_size = 4;

    // Directory entries, and data sectors (the sectors after the directory).
    unsigned entries() const { return dir_size * static_cast<unsigned>(ENTRIES_PER_TRACK); }
    unsigned long data_sectors() const { return tracks * sides * 10ul - dir_size * 10ul; }
    // Head and cylinder of a track code; false when the geometry has no
    // such track (the cylinder to report is set all the same).
    bool translate(uint8_t track_code, int &head, int &cylinder) const;
    // The map bit of a data sector, or -1 when (t, s) is not one.
    int map_bit(uint8_t t, uint8_t s) const;
};

// The capacity rule of a geometry: its data area fits the 1560-bit map.
bool capacity_ok(int tracks_per_side, int sides_per_disk, int directory_tracks);

// A sector address: a track code (bit 7 the side) and a sector 1 to 10.
struct SectorAddr {
    uint8_t track = 0;
    uint8_t sector = 0;
};

// The outcome of a disk step. Converts to true when the step failed; the
// failure has then been reported through the volume's Interaction.
class [[nodiscard]] DiskError {
public:
    enum Code : uint8_t { None, NoDisk, Changed, WriteProtected, BadSector, BadTrack, UnsupportedTrack,
                          ImpossibleAddress, MsdosDisk, DiskFull, ChainCorrupt, EndOfFile, Failed };
    constexpr DiskError(Code c = None) : code(c) {}
    explicit operator bool() const { return code != None; }
    Code code;
};

// Allocation-map bits under a geometry. sector_used: 1 used, 0 free, -1
// not a data sector. set_sec: 0 done, 1 not a data sector. take_sec: the
// bit as sector_used gives it, and then cleared (a walk along a chain
// takes each sector off the map as it meets it).
int sector_used(const Geometry &g, const uint8_t *map, uint8_t t, uint8_t s);
int set_sec(const Geometry &g, uint8_t *map, uint8_t t, uint8_t s, uint8_t val);
int take_sec(const Geometry &g, uint8_t *map, uint8_t t, uint8_t s);

class Volume {
public:
    Volume(DriveBay &bay, Interaction &ui) : drives(bay), asker(&ui) {}
    Volume(const Volume &) = delete;
    Volume &operator=(const Volume &) = delete;

    // Which drive the disk is in (0 A:, 1 B:) and how it is laid out.
    uint8_t drive = 0;
    Geometry geo;
    // The sector in hand: load_sector reads into it, write_sector writes it.
    uint8_t buffer[SECTOR_BYTES] = {};
    // The allocation map the operation at hand builds and allocates from.
    uint8_t map[MAP_BYTES] = {};

    // Checked sector access with the one-sector cache. A changed disk and a
    // write-protected one are asked about (retry); other failures are
    // reported.
    DiskError load_sector(uint8_t t, uint8_t s);
    DiskError write_sector(uint8_t t, uint8_t s);
    // Makes the next load_sector read the disk (the disk or buffer changed).
    void forget_cache() { cached_sector = 0; }
    // The same, and the held directory let go: the disk's contents
    // changed other than through write_sector (a format).
    void forget_disk()
    {
        cached_sector = 0;
        dir_cache.forget();
    }
    // From now on the directory sectors read or written are held, apart
    // from the sector in hand, so that each is read from the disk once:
    // for a command that has the disk to itself until it ends (the
    // command line's, the image locked). A reported change of disk and
    // forget_disk() let them go.
    void hold_directory() { holding = true; }
    // The directory as held, when every sector of it is (a walk over the
    // whole directory has read them); nullptr otherwise.
    DirectoryCache *whole_directory();
    bool cache_empty() const { return cached_sector == 0; }
    SectorAddr cached() const { return {cached_track, cached_sector}; }

    // The first free data sector of `map` into `at`; DiskFull (reported)
    // when there is none. A sector that a map claimed since the last flush
    // (as note_claims() was told) was freed by a directory write not made
    // durable yet: the disk is asked to make every write so far durable
    // before the sector is written again.
    DiskError get_sec(SectorAddr &at);
    // Adds the sectors `map` claims now to those claimed since the last
    // flush. Called once a scan has built the map from the directory.
    void note_claims();

    // One raw read of track 0, side 0, sector 1, status ignored; true when
    // its first byte is the MS-DOS boot mark. The cache is emptied.
    bool msdos_disk_test();

    // How many changes of disk the drive has reported: what was read
    // before the count moved may be of another disk.
    unsigned disk_changes() const { return changes_seen; }

    Interaction &ui() const { return *asker; }
    void set_ui(Interaction &ui) { asker = &ui; }
    DriveBay &bay() const { return drives; }

private:
    bool changed_disk_is_msdos();
    bool ask_disk_changed();
    // The statuses reading and writing report alike; false for others.
    bool report_common(int status, uint8_t t, uint8_t s);
    // A read or write error of another status, with the disk's reason.
    void report_failure(Problem what, uint8_t t, uint8_t s, int status);

    DriveBay &drives;
    Interaction *asker;
    // The directory cache for the drive and directory size in use; the
    // index there of a sector, or -1 for a sector outside the directory
    // or when none is held.
    DirectoryCache &directory();
    int directory_index(uint8_t t, uint8_t s) const;

    uint8_t cached_track = 0, cached_sector = 0; // cached_sector 0: cache empty
    bool holding = false;
    DirectoryCache dir_cache;
    uint8_t claims[MAP_BYTES] = {};  // as note_claims() adds them
    unsigned long claims_since = 0;  // the bay's flushes() when they started
    unsigned changes_seen = 0;
    // Set while a changed disk's first sector is read: a drive that reports
    // a change again then gets the question at once, instead of one more
    // test read inside the test (which would never end).
    bool in_change_test = false;
};
