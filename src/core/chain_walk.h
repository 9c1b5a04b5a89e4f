// The one walk along a file's sector chain, a sector a step, with the rules each reader of a chain asks of it.
#pragma once

#include <cstdint>

#include "core/volume.h"

// How a walk along a file's sector chain ended.
enum class ChainEnd : uint8_t {
    Complete,   // `count` sectors visited and the last links to 0, 0
    Missing,    // a link of 0, 0 before `count` sectors were visited
    BadTrack,   // a track code outside the volume's geometry
    BadSector,  // a sector number outside 1 to 10
    NotInMap,   // a sector the map rule refuses (outside the map, or visited twice)
    ReadFailed, // load_sector failed (reported)
    TooLong,    // `count` sectors visited but the last links on
};

// What a walk asks of each sector against the map it is given (a copy of
// the entry's, for the walk to spend): each sector met is cleared in it,
// so that a link back to a sector met before is refused as one outside
// the map is.
enum class MapRule : uint8_t {
    // No map: the count alone bounds the walk (copying a chain as it is).
    Ignored,
    // A data sector whose bit is clear ends the walk; a sector that is no
    // data sector (one of the directory's) passes, the count bounding the
    // walk. The checks of a file judge a chain by this rule.
    NoneOutside,
    // Every sector is a data sector whose bit is set, but the first: that
    // one the entry names, and it is read wherever it lies and whatever the
    // count and map say (it is still cleared). Reading a file's data.
    OwnSectors,
};

// Steps along a chain from `first`, for at most `count` sectors, each one
// read into the volume's buffer. With `check_address` an impossible track
// or sector ends the walk before it is read; otherwise load_sector judges
// it.
class ChainWalk {
public:
    ChainWalk(Volume &v, SectorAddr first, unsigned count, uint8_t *map, MapRule rule, bool check_address);

    // Reads the next sector into the volume's buffer: false once the walk
    // has ended, and end() says how.
    bool next();
    ChainEnd end() const { return ended; }
    // The link to follow next; once ended, the one where the walk stopped.
    SectorAddr link() const { return at; }
    // Why the read failed, when the walk ended with ReadFailed.
    DiskError read_error() const { return failure; }

private:
    Volume &vol;
    SectorAddr at;
    unsigned count;
    uint8_t *map;
    MapRule rule;
    bool check_address;
    bool first = true;
    bool going = true;
    ChainEnd ended = ChainEnd::Complete;
    DiskError failure = DiskError::None;

    bool stop(ChainEnd how);
};

// The whole walk from (t, s) for `count` sectors under the checks' rule
// (MapRule::NoneOutside), clearing each visited sector in `map`. On return
// (t, s) is the link where the walk stopped.
ChainEnd walk_chain(Volume &v, uint8_t &t, uint8_t &s, unsigned count, uint8_t *map, bool check_address);
