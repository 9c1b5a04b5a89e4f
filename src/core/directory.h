// The directory: typed views over the 256-byte entries, the one walk over
// the directory sectors, and the disk map built by the rules the commands
// need.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "core/layout.h"
#include "core/volume.h"

// A directory entry in place (in a sector buffer or a copy), its fields by
// name. The view does not own the bytes.
class EntryView {
public:
    explicit EntryView(uint8_t *bytes) : e(bytes) {}

    uint8_t *bytes() const { return e; }
    uint8_t type() const { return e[entry::TYPE]; }
    uint8_t kind() const { return e[entry::TYPE] & KIND_MASK; }
    bool in_use() const { return e[entry::TYPE] != 0; }
    // Erased: free, but with a name left for an undelete.
    bool erased() const { return e[entry::TYPE] == 0 && e[entry::NAME] != 0; }
    // The 10 name characters, padding included.
    std::string name() const { return std::string(reinterpret_cast<const char *>(e + entry::NAME), entry::NAME_LEN); }
    unsigned sectors() const { return entry_sectors(e); }
    SectorAddr first() const { return {e[entry::FIRST_TRACK], e[entry::FIRST_SECTOR]}; }
    const uint8_t *map() const { return e + entry::MAP; }
    uint8_t *map() { return e + entry::MAP; }
    uint16_t start() const { return get16(e + entry::START); }
    uint16_t length16() const { return get16(e + entry::LENGTH); }
    uint16_t prog_len() const { return get16(e + entry::PROG_LEN); }
    uint16_t auto_run() const { return get16(e + entry::AUTO_RUN); }
    // The data length: 32 bits for opentype, the header's 16 otherwise.
    uint32_t length() const { return kind() == KIND_OPENTYPE ? opentype_length(e) : length16(); }

    void set_type(uint8_t t) { e[entry::TYPE] = t; }
    void set_name(const char *ten) { std::memcpy(e + entry::NAME, ten, entry::NAME_LEN); }
    void set_sectors(unsigned n) { set_entry_sectors(e, n); }
    void set_first(SectorAddr a)
    {
        e[entry::FIRST_TRACK] = a.track;
        e[entry::FIRST_SECTOR] = a.sector;
    }
    void set_map(const uint8_t *m) { std::memcpy(e + entry::MAP, m, MAP_BYTES); }

private:
    uint8_t *e;
};

// The walk over the directory: every directory sector read in turn
// (track by track, sector 1 to 10, or all of it backwards), each entry
// handed to `visit` with its number (from 1) as it lies in the volume's
// buffer. `sector_read`, when given, is called after each sector is read
// with how many sectors have been read before it. The visit returns false
// to end the walk early. It may change its entry and write the entry's
// sector back, but must leave the buffer holding that sector. A failed
// read ends the walk (reported).
enum class WalkOrder { Forward, Backward };
struct DirectoryWalk {
    WalkOrder order = WalkOrder::Forward;
    std::function<void(unsigned done)> sector_read;
    std::function<bool(unsigned n, EntryView e)> visit;
};
DiskError walk_directory(Volume &v, const DirectoryWalk &walk);

// The map rules, each for its purpose:
// - in use: the sectors of the files in use, which two files never share
//   (add_to_map joins one file's); the map a new file's sectors are taken
//   from (get_sec), the files it replaces included until it is written;
// - reusable: a sector clear in that map, an erased file's too;
// - kept for undelete: the sectors in use and those that erased files
//   still claim (map_kept_for_undelete), for a writer that leaves every
//   erased file to be brought back.
// Adds an entry's map to `map` for a file in use: false, with `map`
// unchanged, when the two share a sector.
bool add_to_map(uint8_t *map, const uint8_t *entry_map);
// Kept for undelete, over a directory image of `entries` entries: the
// sectors of every file in use, which must not share any, and the sectors
// that erased files still claim, which may be shared with any other (files copied in reuse an
// erased file's sectors) and are kept so that an erased file is not
// overwritten while it can still be undeleted. False, with `map`
// incomplete, when two files in use share a sector.
bool map_kept_for_undelete(uint8_t *directory, unsigned entries, uint8_t *map);
// True when two maps have a sector in common.
bool maps_share(const uint8_t *a, const uint8_t *b);
// True when a map names no sector.
bool map_empty(const uint8_t *map);
