// The walk along a file's sector chain.
#include "core/chain_walk.h"

#include "core/layout.h"

ChainWalk::ChainWalk(Volume &v, SectorAddr start, unsigned n, uint8_t *m, MapRule r, bool check)
    : vol(v), at(start), count(n), map(m), rule(r), check_address(check)
{
}

// Returns false so that next() can end and report in one statement; the link in hand stays as it
// was for link().
bool ChainWalk::stop(ChainEnd how)
{
    ended = how;
    going = false;
    return false;
}

bool ChainWalk::next()
{
    if (!going)
        return false;
    const bool named = first && rule == MapRule::OwnSectors;
    first = false;
    if (!named) {
        // The count bounds the walk, so a looping chain outside the map
        // (through the directory tracks, say) still ends.
        if (count == 0)
            return stop(at.track || at.sector ? ChainEnd::TooLong : ChainEnd::Complete);
        if (at.track == 0 && at.sector == 0)
            return stop(ChainEnd::Missing);
        if (check_address) {
            // The low seven bits are the track and the top bit the second side: with 80 tracks,
            // 207 (79 + 128) passes on two sides and 208 does not.
            if ((at.track & 0x7F) > vol.geo.tracks - 1 || (at.track > 127 && vol.geo.sides == 1))
                return stop(ChainEnd::BadTrack);
            if (at.sector < 1 || at.sector > 10)
                return stop(ChainEnd::BadSector);
        }
    }
    if (rule != MapRule::Ignored) {
        // Taken even for the named first sector, whose result is ignored, so that a later link
        // back to it finds its bit clear.
        const int bit = take_sec(vol.geo, map, at.track, at.sector);
        if (!named && (rule == MapRule::OwnSectors ? bit != 1 : bit == 0))
            return stop(ChainEnd::NotInMap);
    }
    if ((failure = vol.load_sector(at.track, at.sector)))
        return stop(ChainEnd::ReadFailed);
    // Moved on only after a good read, so a failed one leaves link() at the sector that failed.
    at = {vol.buffer[LINK_TRACK], vol.buffer[LINK_SECTOR]};
    // A named first sector is read even at a count of 0, which would wrap round here and leave the
    // walk unbounded.
    if (count)
        --count;
    return true;
}

ChainEnd walk_chain(Volume &v, uint8_t &t, uint8_t &s, unsigned count, uint8_t *map, bool check_address)
{
    ChainWalk walk(v, {t, s}, count, map, MapRule::NoneOutside, check_address);
    while (walk.next()) {
    }
    t = walk.link().track;
    s = walk.link().sector;
    return walk.end();
}
