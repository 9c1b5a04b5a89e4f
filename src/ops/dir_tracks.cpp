// Telling a disk's directory tracks from its files' maps and chains.
#include "ops/dir_tracks.h"

#include <array>
#include <cstring>

#include "core/chain_walk.h"

namespace {

constexpr unsigned MOST_DIR_TRACKS = 79;

// Whether the file of `e` agrees with `v`'s count of directory tracks.
bool agrees(Volume &v, const EntryView &e)
{
    SectorAddr at = e.first();
    // Most counts fail here, with no sector read.
    if (sector_used(v.geo, e.map(), at.track, at.sector) != 1)
        return false;
    uint8_t map[MAP_BYTES];
    std::memcpy(map, e.map(), sizeof map);
    // A sector outside the data area is passed over by the walk but left
    // in the map, which must end empty.
    return walk_chain(v, at.track, at.sector, e.sectors(), map, true) == ChainEnd::Complete && map_empty(map);
}

} // namespace

DirTracksAgreement agreed_dir_tracks(Volume &v, std::span<const FileEntry> files)
{
    DirTracksAgreement result;
    for (const FileEntry &f : files)
        result.told += f.view().sectors() > 0;

    const uint8_t in_use = v.geo.dir_size;
    std::array<unsigned, MOST_DIR_TRACKS + 1> votes{};
    for (unsigned d = 1; d <= MOST_DIR_TRACKS && d < v.geo.tracks; ++d) {
        if (!capacity_ok(v.geo.tracks, v.geo.sides, static_cast<int>(d)))
            continue;
        v.geo.dir_size = static_cast<uint8_t>(d);
        for (const FileEntry &f : files)
            if (f.view().sectors() > 0 && agrees(v, f.view()))
                ++votes[d];
    }
    v.geo.dir_size = in_use;

    for (unsigned d = 1; d <= MOST_DIR_TRACKS; ++d)
        if (votes[d] > result.agreeing || (votes[d] && votes[d] == result.agreeing && d == in_use)) {
            result.tracks = static_cast<uint8_t>(d);
            result.agreeing = votes[d];
        }
    return result;
}
