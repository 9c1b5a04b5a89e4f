// Checked sector access with its cache, the MS-DOS test, and the
// allocation map bits.
#include "core/volume.h"

#include <cstring>

// Reads and writes a disk one checked sector at a time, and finds free sectors in a map with one
// bit per data sector. Track codes 128 to 207 mean cylinders 0 to 79 of head 1, so code 130 is
// head 1, cylinder 2. Loading and writing share buffer and the cached address that names its
// contents, so code that fills buffer another way must empty the cache. Finding a free sector
// leaves its map bit clear: until the caller sets it, the next search returns the same sector.
bool Geometry::translate(uint8_t t, int &head, int &cylinder) const
{
    head = 0;
    cylinder = t;
    if (t >= 128 && t <= 207) {
        head = 1;
        cylinder = t - 128;
    }
    return !(cylinder > tracks - 1 || (head == 1 && sides == 1));
}

int Geometry::map_bit(uint8_t t, uint8_t s) const
{
    if (t > tracks + 127 || t < dir_size || (t > tracks - 1 && t < 128) || s > 10 || s < 1)
        return -1;
    // Side 1 follows side 0 without a gap. With 80 tracks and 4 directory tracks, (4, 1) is bit 0,
    // (128, 1) has linear track 80 and bit 760, and (207, 10) is bit 1559, the last of the 1560.
    int linear = t >= 128 ? t - 128 + tracks : t;
    int b = (linear - dir_size) * 10 + (s - 1);
    return b < MAP_BITS ? b : -1;
}

bool capacity_ok(int tracks_per_side, int sides_per_disk, int directory_tracks)
{
    // 80 tracks on 2 sides less 4 for the directory leave 156 data tracks, which exactly fill the
    // map. A directory that takes the whole disk still passes, with 0 data tracks.
    int data_tracks = tracks_per_side * sides_per_disk - directory_tracks;
    return data_tracks >= 0 && data_tracks <= MAP_BITS / SECTORS_PER_TRACK;
}

int sector_used(const Geometry &g, const uint8_t *map, uint8_t t, uint8_t s)
{
    int b = g.map_bit(t, s);
    if (b < 0)
        return -1;
    // Bits count from the low end of each byte: bit 760 is bit 0 of byte 95.
    return (map[b / 8] >> (b % 8)) & 1;
}

int set_sec(const Geometry &g, uint8_t *map, uint8_t t, uint8_t s, uint8_t val)
{
    int b = g.map_bit(t, s);
    if (b < 0)
        return 1;
    uint8_t mask = static_cast<uint8_t>(1 << (b % 8));
    if (val)
        map[b / 8] |= mask;
    else
        map[b / 8] &= static_cast<uint8_t>(~mask);
    return 0;
}

// The old value lets a walk notice a sector it meets twice: the second call finds the bit already
// cleared and returns 0.
int take_sec(const Geometry &g, uint8_t *map, uint8_t t, uint8_t s)
{
    int b = g.map_bit(t, s);
    if (b < 0)
        return -1;
    const uint8_t mask = static_cast<uint8_t>(1 << (b % 8));
    const int was = (map[b / 8] & mask) != 0;
    map[b / 8] &= static_cast<uint8_t>(~mask);
    return was;
}

DiskError Volume::get_sec(SectorAddr &at)
{
    // Rounded down, so that no bit past the last data sector is offered. The default geometry
    // gives 1560 / 8 = 195 bytes.
    int whole_bytes = ((geo.tracks * geo.sides - geo.dir_size) * 10) / 8;
    if (whole_bytes > MAP_BYTES)
        whole_bytes = MAP_BYTES;
    // Full bytes are passed eight at a time: a disk fills from the front,
    // and a file takes one sector at a time.
    auto eight_full = [this](int i) {
        uint64_t eight;
        // Copied rather than read through a cast pointer, because map + i need not be aligned for
        // a 64-bit value.
        std::memcpy(&eight, map + i, sizeof eight);
        return eight == ~uint64_t{0};
    };
    for (int i = 0; i < whole_bytes; ++i) {
        if (i + 8 <= whole_bytes && eight_full(i)) {
            // The loop's own ++i adds the eighth byte.
            i += 7;
            continue;
        }
        if (map[i] == 0xFF)
            continue;
        for (int k = 0; k < 8; ++k) {
            if (map[i] & (1 << k))
                continue;
            // The reverse of map_bit. With the default geometry, byte 95 and bit 0 give b = 760:
            // sector 1, linear track 76 + 4 = 80, which is past track 79 and so becomes code 128.
            int b = 8 * i + k;
            at.sector = static_cast<uint8_t>(b % 10 + 1);
            int linear = b / 10 + geo.dir_size;
            at.track = static_cast<uint8_t>(linear <= geo.tracks - 1 ? linear : linear - geo.tracks + 128);
            // The bit is clear in map but set in claims, so the sector was in use earlier in this
            // flush period. If the count has moved, the claims are out of date and no order point
            // is needed.
            if (claims_since == drives.flushes() && (claims[i] & (1 << k))) {
                if (Diskette *disk = drives.disk_in(drive))
                    disk->order_point();
                // Earlier claims are settled by the order point, so only what map holds now still
                // counts. Otherwise each further freed sector would ask for another one.
                std::memcpy(claims, map, sizeof claims);
            }
            return DiskError::None;
        }
    }
    ui().problem({Problem::DiskFull});
    return DiskError::DiskFull;
}

// Bits are only added within one flush period, so a sector stays claimed after a later map has
// dropped it. That difference is what get_sec looks for.
void Volume::note_claims()
{
    if (claims_since != drives.flushes()) {
        std::memset(claims, 0, sizeof claims);
        claims_since = drives.flushes();
    }
    for (int k = 0; k < MAP_BYTES; ++k)
        claims[k] |= map[k];
}

bool Volume::msdos_disk_test()
{
    // Bytes left from before must not decide when the read fails.
    buffer[0] = 0;
    int status = drives.biosdisk(BIOS_READ, drive, 0, 0, 1, 1, buffer);
    if (status == STATUS_DISK_CHANGED) {
        // The read was not made. Look at the new disk, and leave the
        // change for the next checked access to report.
        drives.biosdisk(BIOS_READ, drive, 0, 0, 1, 1, buffer);
        drives.mark_changed(drive);
        dir_cache.forget();
    }
    // The raw read bypassed load_sector, so buffer no longer matches the cached address.
    cached_sector = 0;
    return buffer[0] == MSDOS_MARK;
}

bool Volume::report_common(int status, uint8_t t, uint8_t s)
{
    switch (status) {
    case STATUS_BAD_SECTOR:
        ui().problem({Problem::BadSector, t, s});
        return true;
    case STATUS_BAD_TRACK:
        ui().problem({Problem::BadTrack, t});
        return true;
    case STATUS_UNSUPPORTED_TRACK:
        ui().problem({Problem::UnsupportedTrack, t});
        return true;
    case STATUS_NO_DISK:
        ui().problem({Problem::NoDisk});
        return true;
    default:
        return false;
    }
}

namespace {

// Write protection and a changed disk are handled by the callers before they get here, so Failed
// stands for the statuses that report_common does not know.
DiskError error_of(int status)
{
    switch (status) {
    case STATUS_BAD_SECTOR: return DiskError::BadSector;
    case STATUS_BAD_TRACK: return DiskError::BadTrack;
    case STATUS_UNSUPPORTED_TRACK: return DiskError::UnsupportedTrack;
    case STATUS_NO_DISK: return DiskError::NoDisk;
    default: return DiskError::Failed;
    }
}

} // namespace

void Volume::report_failure(Problem what, uint8_t t, uint8_t s, int status)
{
    Report r(what, t, s, static_cast<unsigned>(status));
    r.name = drives.failure(drive);
    ui().problem(r);
}

// True means carry on with the same operation on the disk now in the drive.
bool Volume::ask_disk_changed() { return ui().retry({Problem::DiskChanged}); }

// The MS-DOS disk test of a changed disk: reads track 0, sector 1 with
// load_sector (which reports its own failures); true when the disk is an
// MS-DOS disk. Only a successful read decides: after a failed one, buffer
// still holds older bytes. The cache is emptied first: it names a sector
// of the disk taken out.
bool Volume::changed_disk_is_msdos()
{
    cached_sector = 0;
    in_change_test = true;
    bool read = !load_sector(0, 1);
    in_change_test = false;
    return read && buffer[0] == MSDOS_MARK;
}

DirectoryCache &Volume::directory()
{
    // Drive and geometry are public and may change between calls, so both are passed on at each
    // use.
    dir_cache.keep_only(drive, geo.dir_size * 10u);
    return dir_cache;
}

DirectoryCache *Volume::whole_directory()
{
    if (!holding)
        return nullptr;
    DirectoryCache &d = directory();
    return d.whole() ? &d : nullptr;
}

int Volume::directory_index(uint8_t t, uint8_t s) const
{
    // Sectors count from 1 but the index from 0: track 1, sector 3 is index 12.
    return holding && t < geo.dir_size && s >= 1 && s <= 10 ? t * 10 + s - 1 : -1;
}

// Each retry starts again from the cache test. After an accepted change of disk this matters for
// (0, 1): the MS-DOS test has just read that sector from the new disk, so it is served without
// another read.
DiskError Volume::load_sector(uint8_t t, uint8_t s)
{
    for (;;) {
        // cached_sector 0 names no sector: (0, 0) must not pass as cached.
        if (cached_sector != 0 && t == cached_track && s == cached_sector)
            return DiskError::None;
        int head, cylinder;
        if (!geo.translate(t, head, cylinder)) {
            ui().problem({Problem::ImpossibleReadTrack, static_cast<unsigned>(cylinder)});
            return DiskError::ImpossibleAddress;
        }
        if (s < 1 || s > 10) {
            ui().problem({Problem::ImpossibleSector, 0, s});
            return DiskError::ImpossibleAddress;
        }
        const int index = directory_index(t, s);
        if (index >= 0) {
            if (const uint8_t *held = directory().sector(static_cast<unsigned>(index))) {
                std::memcpy(buffer, held, SECTOR_BYTES);
                cached_track = t;
                cached_sector = s;
                return DiskError::None;
            }
        }
        // A failed read leaves buffer as it was, so the cache stays true.
        uint8_t data[SECTOR_BYTES];
        int status = drives.biosdisk(BIOS_READ, drive, head, cylinder, s, 1, data);
        if (status == STATUS_OK) {
            if (index >= 0)
                directory().store(static_cast<unsigned>(index), data);
            std::memcpy(buffer, data, sizeof data);
            cached_track = t;
            cached_sector = s;
            return DiskError::None;
        }
        if (status == STATUS_DISK_CHANGED) {
            // Counted before any question is asked, so disk_changes() moves even when the user
            // declines to go on.
            ++changes_seen;
            dir_cache.forget();
            if (in_change_test) {
                if (!ask_disk_changed())
                    return DiskError::Changed;
                continue;
            }
            if (changed_disk_is_msdos()) {
                ui().problem({Problem::MsdosDisk});
                // The test left track 0, sector 1 of the refused disk cached.
                cached_sector = 0;
                return DiskError::MsdosDisk;
            }
            if (!ask_disk_changed())
                return DiskError::Changed;
            continue;
        }
        if (!report_common(status, t, s))
            report_failure(Problem::ReadError, t, s, status);
        return error_of(status);
    }
}

// Writes whatever buffer holds to (t, s), whichever sector it was loaded from, and goes to the
// drive even when that address is cached. After success buffer equals the sector on disk, so it
// becomes the cached one.
DiskError Volume::write_sector(uint8_t t, uint8_t s)
{
    for (;;) {
        int head, cylinder;
        if (!geo.translate(t, head, cylinder)) {
            ui().problem({Problem::ImpossibleWriteTrack, static_cast<unsigned>(cylinder)});
            return DiskError::ImpossibleAddress;
        }
        if (s < 1 || s > 10) {
            ui().problem({Problem::ImpossibleSector, 0, s});
            return DiskError::ImpossibleAddress;
        }
        // Set again before each attempt, as a retry may meet another disk or an empty drive.
        if (Diskette *disk = drives.disk_in(drive))
            disk->set_directory_tracks(geo.dir_size);
        int status = drives.biosdisk(BIOS_WRITE, drive, head, cylinder, s, 1, buffer);
        // The held copy must follow the disk. After a failed write the sector's contents are in
        // doubt, so the copy is dropped and the next load reads the disk.
        if (const int index = directory_index(t, s); index >= 0) {
            if (status == STATUS_OK)
                directory().store(static_cast<unsigned>(index), buffer);
            else
                directory().drop(static_cast<unsigned>(index));
        }
        if (status == STATUS_OK) {
            cached_track = t;
            cached_sector = s;
            return DiskError::None;
        }
        if (status == STATUS_WRITE_PROTECTED) {
            if (!ui().retry({Problem::WriteProtected}))
                return DiskError::WriteProtected;
            continue;
        }
        if (status == STATUS_DISK_CHANGED) {
            ++changes_seen;
            dir_cache.forget();
            // Look at track 0, sector 1 without losing the data to write.
            uint8_t kept[SECTOR_BYTES];
            std::memcpy(kept, buffer, sizeof kept);
            bool msdos = changed_disk_is_msdos();
            std::memcpy(buffer, kept, sizeof kept);
            // The test cached (0, 1), but buffer holds the caller's data again, so a later load of
            // (0, 1) would return the wrong bytes.
            cached_sector = 0;
            if (msdos) {
                ui().problem({Problem::MsdosDisk});
                return DiskError::MsdosDisk;
            }
            if (!ask_disk_changed())
                return DiskError::Changed;
            continue;
        }
        if (!report_common(status, t, s))
            report_failure(Problem::WriteError, t, s, status);
        return error_of(status);
    }
}
