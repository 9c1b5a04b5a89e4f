// The target scan: the disk's map, the name clashes and the free entry.
#include "ops/target_scan.h"

#include <cstring>

#include "core/chain_walk.h"
#include "core/directory.h"
#include "formats/names.h"

bool chains_within_maps(Volume &v, uint8_t *entries, unsigned count, bool on_target)
{
    for (unsigned n = 0; n < count; ++n) {
        EntryView e(entries + n * entry::SIZE);
        if (!e.in_use())
            continue;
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
    }
    return true;
}

ScanResult target_scan(Volume &v, const char *name, Target &target, const std::function<void(unsigned)> &figure)
{
    target = Target{};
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
    const auto in_use = static_cast<unsigned>(live.size() / entry::SIZE);
    if (result == ScanResult::Done && !chains_within_maps(v, live.data(), in_use, false))
        return ScanResult::Failed;
    return result;
}
