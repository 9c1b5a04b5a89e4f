// The utilities menu: format, erase, undelete, integrity check.
#pragma once

#include <cstdint>

#include "catalogue/catalogue.h"
#include "core/volume.h"

struct Session;

// Main-menu item 8.
void utils(Session &s);

// Utilities item 1: formats the disk in `drive`, every track side verified.
void form(Volume &v);
// Formats cylinder t on side head and verifies it, each up to 5 attempts.
// 0 done; 1 failed (reported).
int format_track(Volume &v, uint8_t t, uint8_t head);

// Utilities item 2: erases chosen files (type byte set to 0).
void erase(Volume &v);
// Asks about one chosen file and erases it on Y. 0 go on; 1 a disk error
// (reported) ends the command.
int erase_file(Volume &v, const file_info &f);

// Utilities item 3: gives erased files a type again after checking them.
void un_delete(Volume &v);
// Builds the volume's map from the maps of the entries in use, showing progress.
// 0 done; 1 a read failed or two maps overlap (reported).
int build_disk_map(Volume &v);
// Checks one erased file against the volume's map and its own chain and map,
// asks for its type and restores it. 0 go on; 1 a disk error (reported)
// ends the command.
int undelete_file(Volume &v, const file_info &f);

// Utilities item 4: reports for chosen files whether entry, map, chain and
// header agree. Writes nothing.
void file_check(Volume &v);
// The four checks of one file. 0 go on; 1 a read failed (reported).
int check_file(Volume &v, const file_info &f);

// Shared by the commands above.

// True when two 195-byte maps have a bit in common.
bool maps_share(const uint8_t *a, const uint8_t *b);
// True when no bit of a 195-byte map is set.
bool map_empty(const uint8_t *map);

// How a walk along a file's sector chain ended.
enum class ChainEnd {
    Complete,   // `count` sectors visited and the last links to 0, 0
    Missing,    // a link of 0, 0 before `count` sectors were visited
    BadTrack,   // a track code outside the drive settings
    BadSector,  // a sector number outside 1 to 10
    NotInMap,   // a sector whose bit is clear in the map (or visited twice)
    ReadFailed, // load_sector failed (reported)
    TooLong,    // `count` sectors visited but the last links on
};
// Follows the chain from (t, s) for `count` sectors, clearing each
// visited sector in `map`. With `check_address` an impossible track or
// sector ends the walk before it is read; otherwise load_sector judges
// it. On return (t, s) is the link where the walk stopped.
ChainEnd walk_chain(Volume &v, uint8_t &t, uint8_t &s, unsigned count, uint8_t *map, bool check_address);
