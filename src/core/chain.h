// File data streams: a writer that appends bytes to a new sector chain,
// and a reader that takes a file's bytes along its chain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/chain_walk.h"
#include "core/volume.h"

// The progress figure of a stream: the share of `total` done when `left`
// is still to go (100 for an empty total).
inline unsigned percent_done(uint32_t total, uint32_t left)
{
    return total ? static_cast<unsigned>(static_cast<uint32_t>((total - left) * 100u) / total) : 100u;
}

// Appends bytes to a new chain that starts at a free sector: each full
// sector takes the next free sector of the volume's map as its link and
// is written; finish() ends the chain. Every sector of the file is marked
// in the file's own map and in the volume's.
class ChainWriter {
public:
    ChainWriter(Volume &v, SectorAddr first) : vol(v), at(first), start(first) {}

    // byte_to_spec: one byte.
    DiskError byte_to_spec(uint8_t byte);
    // Ends the full sector in hand at once rather than when the next byte
    // comes: it is linked to the next free sector and written. For writers
    // that put whole sector images and report each as it is written.
    DiskError end_sector();
    DiskError write(const uint8_t *data, size_t n);
    // The most bytes that write() takes before a sector is written in the
    // middle of them: a piece of this size makes a sector's write come at
    // its first byte, as when the bytes come one at a time.
    size_t run() const { return pos < SECTOR_DATA ? static_cast<size_t>(SECTOR_DATA - pos) : 1; }
    // finish_spec_file: the rest of the last sector is zeroed (so its link
    // is 0, 0), and the sector marked, written and counted.
    DiskError finish_spec_file();

    SectorAddr first() const { return start; }
    int sectors = 0;                  // sectors written so far
    uint8_t file_map[MAP_BYTES] = {}; // the file's own map
    // Called after each sector but the last is written (a progress figure).
    std::function<void()> on_sector;

private:
    Volume &vol;
    SectorAddr at, start;
    uint8_t data[SECTOR_BYTES] = {};
    int pos = 0;
};

// Takes a file's bytes along its chain, bounded by the file's sector count
// and checked against its map: a walk under MapRule::OwnSectors over a
// copy of the map, so that a loop ends at its first sector met twice.
class ChainReader {
public:
    // `sectors` and `map` as the entry gives them; `length` bytes are to be
    // read, `total` is what the progress figure counts.
    ChainReader(Volume &v, unsigned sectors, const uint8_t *map, uint32_t length, uint32_t total);
    // The walk points into the reader's own copy of the map.
    ChainReader(const ChainReader &) = delete;
    ChainReader &operator=(const ChainReader &) = delete;

    // Reads the first sector and starts at byte `skip` of it.
    DiskError start(SectorAddr first, int skip);
    // byte_from_spec: the next byte, or -1 (reported).
    int byte_from_spec();
    // Up to n bytes, as byte_from_spec would give them one by one; fewer
    // when it fails (reported).
    size_t read(uint8_t *dest, size_t n);

    uint32_t length; // bytes still to read; a converter may end it early
    uint32_t total;
    // Called after each further sector is read, with the figure.
    std::function<void(unsigned)> on_progress;
    // Where the next byte is taken from (a converter may step over bytes).
    int pos = 0;

private:
    Volume &vol;
    unsigned sectors;
    uint8_t file_map[MAP_BYTES]; // the entry's map less the sectors met
    std::optional<ChainWalk> walk;
    uint8_t data[SECTOR_BYTES] = {};
};
