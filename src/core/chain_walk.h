// The walk along a file's sector chain against its map, as the checks of a file make it.
#pragma once

#include <cstdint>

#include "core/volume.h"

// How a walk along a file's sector chain ended.
enum class ChainEnd : uint8_t {
    Complete,   // `count` sectors visited and the last links to 0, 0
    Missing,    // a link of 0, 0 before `count` sectors were visited
    BadTrack,   // a track code outside the volume's geometry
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
