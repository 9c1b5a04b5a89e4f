// The directory sectors a command has read or written, held so that the
// directory is read from the disk once a command, with the map of the
// files in use kept up to date as entries are written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/layout.h"

class DirectoryCache {
public:
    // Empties the cache unless it holds sectors of this drive and
    // directory size.
    void keep_only(int drive, unsigned sectors);
    // Holds nothing (the disk may have changed).
    void forget();

    // The bytes of directory sector `index` (0 for track 0, sector 1),
    // nullptr when not held.
    const uint8_t *sector(unsigned index) const;
    // The bytes the disk now has in sector `index` (read or written).
    void store(unsigned index, const uint8_t *bytes);
    // A sector whose write failed: its bytes on the disk are not known.
    void drop(unsigned index);

    // Every sector of the directory is held.
    bool whole() const { return !held.empty() && count == held.size(); }
    // The entry numbered `n` (from 1) as last held; the directory must have
    // been whole.
    const uint8_t *entry(unsigned n) const { return bytes.data() + (n - 1) * static_cast<size_t>(entry::SIZE); }
    // The map of the sectors of every file in use, when the directory is
    // whole and no two of them share a sector; nullptr otherwise.
    const uint8_t *in_use_map();
    // Whether entry n's chain has been followed and found within its map
    // since the entry was read or last changed; and the note that it has
    // (not kept once the cache has been emptied meanwhile).
    bool chain_followed(unsigned n) const { return n - 1 < followed.size() && followed[n - 1] != 0; }
    void chain_holds(unsigned n)
    {
        if (n - 1 < followed.size())
            followed[n - 1] = 1;
    }

private:
    enum class MapState : uint8_t { Unknown, Known, Shared };
    void join_all();

    int drive = -1;
    std::vector<uint8_t> bytes; // SECTOR_BYTES a sector
    std::vector<uint8_t> held;  // per sector
    std::vector<uint8_t> followed; // per entry
    size_t count = 0;           // sectors held
    MapState state = MapState::Unknown;
    uint8_t map[MAP_BYTES] = {};
};
