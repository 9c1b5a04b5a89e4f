// The target scan: the disk's map, the name clashes and the free entry.
#include "ops/target_scan.h"

#include <cstring>

#include "core/directory.h"
#include "formats/names.h"

ScanResult target_scan(Volume &v, const char *name, Target &target, const std::function<void(unsigned)> &figure)
{
    target = Target{};
    std::memset(v.map, 0, MAP_BYTES);
    ScanResult result = ScanResult::Done;
    DirectoryWalk walk;
    // Going backward, each later assignment to entry or free_entry is a lower number, so the last
    // one made is the lowest.
    walk.order = WalkOrder::Backward;
    // With 40 directory sectors the last one gives 39 * 10 / 40 = 9, so the figure stays below 10.
    if (figure)
        walk.sector_read = [&](unsigned done) { figure(done * 10 / v.geo.dir_size); };
    walk.visit = [&](unsigned n, EntryView e) {
        bool replacing = false;
        // The question comes before the map is touched. A no leaves the map half built, so it is
        // of use only after Done.
        if (e.in_use() && compare(name, reinterpret_cast<const char *>(e.bytes() + entry::NAME))) {
            if (!v.ui().confirm({Problem::FileExists, e.name()})) {
                result = ScanResult::Declined;
                return false;
            }
            target.replaced.push_back(n);
            replacing = true;
        }
        // A free entry owns no sectors, so its map bytes are not added.
        if (!e.in_use()) {
            target.free_entry = n;
            target.entry = n;
            return true;
        }
        if (replacing)
            target.entry = n;
        if (!add_to_map(v.map, e.map())) {
            v.ui().problem({Problem::DiskMapCorrupt});
            result = ScanResult::Failed;
            return false;
        }
        return true;
    };
    if (walk_directory(v, walk))
        return ScanResult::Failed;
    return result;
}
