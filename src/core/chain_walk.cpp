// The walk along a file's sector chain against its map.
#include "core/chain_walk.h"

#include "core/layout.h"

ChainEnd walk_chain(Volume &v, uint8_t &t, uint8_t &s, unsigned count, uint8_t *map, bool check_address)
{
    // The count bounds the walk, so a looping chain outside the map (through
    // the directory tracks, say) still ends.
    for (; count; --count) {
        if (t == 0 && s == 0)
            return ChainEnd::Missing;
        if (check_address) {
            if ((t & 0x7F) > v.geo.tracks - 1 || (t > 127 && v.geo.sides == 1))
                return ChainEnd::BadTrack;
            if (s < 1 || s > 10)
                return ChainEnd::BadSector;
        }
        if (take_sec(v.geo, map, t, s) == 0)
            return ChainEnd::NotInMap;
        if (v.load_sector(t, s))
            return ChainEnd::ReadFailed;
        t = v.buffer[LINK_TRACK];
        s = v.buffer[LINK_SECTOR];
    }
    return t || s ? ChainEnd::TooLong : ChainEnd::Complete;
}
