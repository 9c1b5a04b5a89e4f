// Telling a disk's directory tracks from its files' maps and chains.
#include "ops/dir_tracks.h"

#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "core/chain_walk.h"

namespace {

constexpr unsigned MOST_DIR_TRACKS = 79;

// The sectors of a file's chain in order, followed for its sector count
// under the geometry `v` has (the checks' walk, with every data sector
// allowed once); empty when the chain does not end there: it breaks,
// loops, runs on, or names an impossible sector.
std::vector<SectorAddr> chain_of(Volume &v, const EntryView &e)
{
    std::vector<SectorAddr> chain;
    uint8_t once[MAP_BYTES];
    std::memset(once, 0xFF, sizeof once);
    ChainWalk walk(v, e.first(), e.sectors(), once, MapRule::NoneOutside, true);
    for (SectorAddr at = walk.link(); walk.next(); at = walk.link())
        chain.push_back(at);
    if (walk.end() != ChainEnd::Complete)
        return {};
    return chain;
}

// How many sectors a map names.
unsigned sectors_named(const uint8_t *map)
{
    unsigned n = 0;
    for (int k = 0; k < MAP_BYTES; ++k)
        n += static_cast<unsigned>(std::popcount(map[k]));
    return n;
}

// Whether a chain of distinct sectors, as many as its map names, takes
// exactly that map under geometry `g`: each of its sectors a data sector
// whose bit is set.
bool agrees(const Geometry &g, const std::vector<SectorAddr> &chain, const uint8_t *map)
{
    for (const SectorAddr &at : chain)
        if (sector_used(g, map, at.track, at.sector) != 1)
            return false;
    return true;
}

} // namespace

DirTracksAgreement agreed_dir_tracks(Volume &v, std::span<const FileEntry> files)
{
    DirTracksAgreement result;
    std::vector<int> counts;
    for (unsigned d = 1; d <= MOST_DIR_TRACKS && d < v.geo.tracks; ++d)
        if (capacity_ok(v.geo.tracks, v.geo.sides, static_cast<int>(d)))
            counts.push_back(static_cast<int>(d));
    if (counts.empty())
        return result;

    // Each chain is followed once, under the count that leaves the most
    // data sectors: a sector outside that data area is outside every one.
    const uint8_t in_use = v.geo.dir_size;
    std::vector<std::vector<SectorAddr>> chains;
    v.geo.dir_size = static_cast<uint8_t>(counts.front());
    for (const FileEntry &f : files) {
        const EntryView e = f.view();
        if (e.sectors() == 0)
            continue;
        ++result.told;
        chains.push_back(sectors_named(e.map()) == e.sectors() ? chain_of(v, e) : std::vector<SectorAddr>{});
    }
    v.geo.dir_size = in_use;

    std::array<unsigned, MOST_DIR_TRACKS + 1> votes{};
    for (int d : counts) {
        Geometry g = v.geo;
        g.dir_size = static_cast<uint8_t>(d);
        size_t k = 0;
        for (const FileEntry &f : files)
            if (f.view().sectors() > 0) {
                const std::vector<SectorAddr> &chain = chains[k++];
                if (!chain.empty() && agrees(g, chain, f.view().map()))
                    ++votes[static_cast<size_t>(d)];
            }
    }
    for (unsigned d = 1; d <= MOST_DIR_TRACKS; ++d)
        if (votes[d] > result.agreeing || (votes[d] && votes[d] == result.agreeing && d == in_use)) {
            result.tracks = static_cast<uint8_t>(d);
            result.agreeing = votes[d];
        }
    return result;
}
