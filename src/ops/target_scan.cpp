// The target scan: the disk's map, the name clashes and the free entry.
#include "ops/target_scan.h"

#include <cstring>

#include "core/chain_walk.h"
#include "core/directory.h"
#include "formats/names.h"

namespace {

// Whether a file in use keeps its chain within its map (chains_within_maps
// for one entry).
bool chain_within_map(Volume &v, EntryView e, bool on_target)
{
    uint8_t rest[MAP_BYTES];
    std::memcpy(rest, e.map(), sizeof rest);
    uint8_t t = e.first().track, s = e.first().sector;
    const ChainEnd end = walk_chain(v, t, s, e.sectors(), rest, true);
    if (end == ChainEnd::ReadFailed)
        return false;
    // Not in the map, and not met before: outside it.
    if (end == ChainEnd::NotInMap && sector_used(v.geo, e.map(), t, s) != 1) {
        v.ui().problem({Problem::ChainOutsideMap, e.name(), on_target ? 1u : 0u});
        return false;
    }
    return true;
}

// chains_within_maps over a directory held whole, from its last entry to
// its first as the walk meets them: each file's chain is followed once a
// command, and again only after its entry has changed. The command's own
// writes never go to a sector of a file in use, so a chain that held
// still holds.
bool held_chains_within_maps(Volume &v, DirectoryCache &d)
{
    for (unsigned n = v.geo.entries(); n >= 1; --n) {
        if (d.entry(n)[entry::TYPE] == 0 || d.chain_followed(n))
            continue;
        uint8_t copy[entry::SIZE];
        std::memcpy(copy, d.entry(n), sizeof copy);
        if (!chain_within_map(v, EntryView(copy), false))
            return false;
        d.chain_holds(n);
    }
    return true;
}

// The scan over a directory held whole whose files share no sector: the
// same questions, entries and figures as the walk, and the map of the
// files in use taken as it is kept.
ScanResult scan_held(Volume &v, DirectoryCache &d, const uint8_t *in_use, const char *name, Target &target,
                     const std::function<void(unsigned)> &figure)
{
    const unsigned entries = v.geo.entries();
    for (unsigned n = entries; n >= 1; --n) {
        if (figure && n % 2 == 0)
            figure((entries - n) / 2 * 10 / v.geo.dir_size);
        const uint8_t *e = d.entry(n);
        if (e[entry::TYPE] == 0) {
            target.free_entry = n;
            target.entry = n;
            continue;
        }
        if (!compare(name, reinterpret_cast<const char *>(e + entry::NAME)))
            continue;
        if (!v.ui().confirm({Problem::FileExists, EntryView(const_cast<uint8_t *>(e)).name()})) {
            // The walk stops here with the map of the entries after this one.
            std::memset(v.map, 0, MAP_BYTES);
            for (unsigned k = entries; k > n; --k)
                if (d.entry(k)[entry::TYPE] != 0)
                    add_to_map(v.map, d.entry(k) + entry::MAP);
            return ScanResult::Declined;
        }
        target.replaced.push_back(n);
        target.entry = n;
    }
    std::memcpy(v.map, in_use, MAP_BYTES);
    return held_chains_within_maps(v, d) ? ScanResult::Done : ScanResult::Failed;
}

} // namespace

bool chains_within_maps(Volume &v, uint8_t *entries, unsigned count, bool on_target)
{
    for (unsigned n = 0; n < count; ++n) {
        EntryView e(entries + n * entry::SIZE);
        if (e.in_use() && !chain_within_map(v, e, on_target))
            return false;
    }
    return true;
}

ScanResult target_scan(Volume &v, const char *name, Target &target, const std::function<void(unsigned)> &figure)
{
    target = Target{};
    if (DirectoryCache *d = v.whole_directory())
        if (const uint8_t *in_use = d->in_use_map()) {
            const ScanResult held = scan_held(v, *d, in_use, name, target, figure);
            if (held == ScanResult::Done)
                v.note_claims();
            return held;
        }
    std::memset(v.map, 0, MAP_BYTES);
    ScanResult result = ScanResult::Done;
    // The entries in use, whose chains are followed once the walk is done.
    std::vector<uint8_t> live;
    DirectoryWalk walk;
    walk.order = WalkOrder::Backward;
    if (figure)
        walk.sector_read = [&](unsigned done) { figure(done * 10 / v.geo.dir_size); };
    walk.visit = [&](unsigned n, EntryView e) {
        bool replacing = false;
        if (e.in_use() && compare(name, reinterpret_cast<const char *>(e.bytes() + entry::NAME))) {
            if (!v.ui().confirm({Problem::FileExists, e.name()})) {
                result = ScanResult::Declined;
                return false;
            }
            target.replaced.push_back(n);
            replacing = true;
        }
        if (!e.in_use()) {
            target.free_entry = n;
            target.entry = n;
            return true;
        }
        if (replacing)
            target.entry = n;
        live.insert(live.end(), e.bytes(), e.bytes() + entry::SIZE);
        if (!add_to_map(v.map, e.map())) {
            v.ui().problem({Problem::DiskMapCorrupt});
            result = ScanResult::Failed;
            return false;
        }
        return true;
    };
    if (walk_directory(v, walk))
        return ScanResult::Failed;
    if (result != ScanResult::Done)
        return result;
    // A directory held whole now has its chains followed once a command.
    DirectoryCache *d = v.whole_directory();
    const bool ok = d && d->in_use_map()
                        ? held_chains_within_maps(v, *d)
                        : chains_within_maps(v, live.data(), static_cast<unsigned>(live.size() / entry::SIZE), false);
    if (!ok)
        return ScanResult::Failed;
    v.note_claims();
    return result;
}
