// The directory held for a command, and the map of the files in use kept
// with it.
#include "core/directory_cache.h"

#include <cstring>

#include "core/directory.h"

namespace {

constexpr size_t SECTOR_SIZE = SECTOR_BYTES;

bool in_use(const uint8_t *e) { return e[entry::TYPE] != 0; }

} // namespace

void DirectoryCache::keep_only(int d, unsigned sectors)
{
    if (d == drive && held.size() == sectors)
        return;
    drive = d;
    bytes.assign(sectors * SECTOR_SIZE, 0);
    held.assign(sectors, 0);
    followed.assign(sectors * 2, 0);
    count = 0;
    state = MapState::Unknown;
}

void DirectoryCache::forget()
{
    drive = -1;
    held.clear();
    followed.clear();
    count = 0;
    state = MapState::Unknown;
}

const uint8_t *DirectoryCache::sector(unsigned index) const
{
    return index < held.size() && held[index] ? bytes.data() + index * SECTOR_SIZE : nullptr;
}

void DirectoryCache::store(unsigned index, const uint8_t *from)
{
    if (index >= held.size())
        return;
    uint8_t *to = bytes.data() + index * SECTOR_SIZE;
    for (size_t half = 0; half < 2; ++half)
        if (!held[index] || std::memcmp(to + half * entry::SIZE, from + half * entry::SIZE, entry::SIZE) != 0)
            followed[index * 2 + half] = 0;
    if (!held[index]) {
        held[index] = 1;
        ++count;
        state = MapState::Unknown;
    } else if (state == MapState::Known) {
        // The files of the two entries leave the map, and those of the new
        // bytes join it. A sector that two files would share makes the map
        // unknown again; the scan that builds it then reports the fault.
        for (size_t half = 0; half < 2 && state == MapState::Known; ++half) {
            const uint8_t *was = to + half * entry::SIZE, *now = from + half * entry::SIZE;
            if (in_use(was))
                for (int k = 0; k < MAP_BYTES; ++k)
                    map[k] &= static_cast<uint8_t>(~was[entry::MAP + k]);
            if (in_use(now) && !add_to_map(map, now + entry::MAP))
                state = MapState::Shared;
        }
    } else {
        state = MapState::Unknown;
    }
    std::memcpy(to, from, SECTOR_SIZE);
}

void DirectoryCache::drop(unsigned index)
{
    if (index >= held.size() || !held[index])
        return;
    held[index] = 0;
    followed[index * 2] = followed[index * 2 + 1] = 0;
    --count;
    state = MapState::Unknown;
}

void DirectoryCache::join_all()
{
    std::memset(map, 0, sizeof map);
    state = MapState::Known;
    const unsigned entries = static_cast<unsigned>(held.size() * 2);
    for (unsigned n = 1; n <= entries; ++n) {
        const uint8_t *e = entry(n);
        if (in_use(e) && !add_to_map(map, e + entry::MAP)) {
            state = MapState::Shared;
            return;
        }
    }
}

const uint8_t *DirectoryCache::in_use_map()
{
    if (!whole())
        return nullptr;
    if (state == MapState::Unknown)
        join_all();
    return state == MapState::Known ? map : nullptr;
}
