// What the maintenance commands share: menu keys, the selection list,
// map overlap and the walk along a file's sector chain.
#include <cctype>
#include <cstring>

#include "disk/disk.h"
#include "maintenance/maintenance.h"
#include "platform/console.h"

int wait_for_key(const char *keys)
{
    for (;;) {
        int c = std::toupper(getch());
        // Extended keys give 0, which strchr would find as the terminator.
        if (c && std::strchr(keys, c))
            return c;
    }
}

bool maps_share(const uint8_t *a, const uint8_t *b)
{
    for (int k = 0; k < MAP_BYTES; ++k)
        if (a[k] & b[k])
            return true;
    return false;
}

bool map_empty(const uint8_t *map)
{
    for (int k = 0; k < MAP_BYTES; ++k)
        if (map[k])
            return false;
    return true;
}

ChainEnd walk_chain(uint8_t &t, uint8_t &s, unsigned count, uint8_t *map, bool check_address)
{
    // The count bounds the walk, so a looping chain outside the map (through
    // the directory tracks, say) still ends.
    for (; count; --count) {
        if (t == 0 && s == 0)
            return ChainEnd::Missing;
        if (check_address) {
            if ((t & 0x7F) > tracks - 1 || (t > 127 && sides == 1))
                return ChainEnd::BadTrack;
            if (s < 1 || s > 10)
                return ChainEnd::BadSector;
        }
        if (sector_used(map, t, s) == 0)
            return ChainEnd::NotInMap;
        set_sec(map, t, s, 0);
        if (load_sector(t, s))
            return ChainEnd::ReadFailed;
        t = buffer[LINK_TRACK];
        s = buffer[LINK_SECTOR];
    }
    return t || s ? ChainEnd::TooLong : ChainEnd::Complete;
}
