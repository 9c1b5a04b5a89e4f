// The walk over the directory sectors and the map of files in use.
#include "core/directory.h"

#include <cstdint>
#include <cstring>

DiskError walk_directory(Volume &v, const DirectoryWalk &walk)
{
    const unsigned sectors = v.geo.dir_size * 10u;
    for (unsigned done = 0; done < sectors; ++done) {
        unsigned index = walk.order == WalkOrder::Forward ? done : sectors - 1 - done;
        uint8_t t = static_cast<uint8_t>(index / 10), s = static_cast<uint8_t>(index % 10 + 1);
        if (DiskError e = v.load_sector(t, s))
            return e;
        if (walk.sector_read)
            walk.sector_read(done);
        for (unsigned k = 0; k < 2; ++k) {
            unsigned half = walk.order == WalkOrder::Forward ? k : 1 - k;
            if (walk.visit && !walk.visit(index * 2 + half + 1, EntryView(v.buffer + half * entry::SIZE)))
                return DiskError::None;
        }
    }
    return DiskError::None;
}

namespace {

// The maps are compared and joined eight bytes at a time: every imported
// file joins every entry's map.
uint64_t word_at(const uint8_t *map, int k)
{
    uint64_t w;
    std::memcpy(&w, map + k, sizeof w);
    return w;
}

constexpr int WORDS_END = MAP_BYTES / 8 * 8;

} // namespace

bool add_to_map(uint8_t *map, const uint8_t *entry_map)
{
    // Joined into a copy in the pass that looks for a shared sector; the
    // map takes the copy only when there is none.
    uint8_t joined[MAP_BYTES];
    uint64_t shared = 0;
    for (int k = 0; k < WORDS_END; k += 8) {
        const uint64_t a = word_at(map, k), b = word_at(entry_map, k);
        shared |= a & b;
        const uint64_t w = a | b;
        std::memcpy(joined + k, &w, sizeof w);
    }
    for (int k = WORDS_END; k < MAP_BYTES; ++k) {
        shared |= map[k] & entry_map[k];
        joined[k] = static_cast<uint8_t>(map[k] | entry_map[k]);
    }
    if (shared)
        return false;
    std::memcpy(map, joined, sizeof joined);
    return true;
}

bool maps_share(const uint8_t *a, const uint8_t *b)
{
    for (int k = 0; k < WORDS_END; k += 8)
        if (word_at(a, k) & word_at(b, k))
            return true;
    for (int k = WORDS_END; k < MAP_BYTES; ++k)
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

bool map_kept_for_undelete(uint8_t *directory, unsigned entries, uint8_t *map)
{
    std::memset(map, 0, MAP_BYTES);
    for (unsigned n = 0; n < entries; ++n) {
        EntryView e(directory + n * entry::SIZE);
        if (e.in_use() && !add_to_map(map, e.map()))
            return false;
    }
    for (unsigned n = 0; n < entries; ++n) {
        EntryView e(directory + n * entry::SIZE);
        if (!e.in_use())
            for (int k = 0; k < MAP_BYTES; ++k)
                map[k] |= e.map()[k];
    }
    return true;
}
