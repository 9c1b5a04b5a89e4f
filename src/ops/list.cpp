// The directory listing: the entries ever used, and the free space.
#include "ops/list.h"

#include <algorithm>

#include "core/directory.h"

namespace {

// What the formatters of CP/M and of other systems fill a new directory with.
constexpr uint8_t FOREIGN_FILL = 0xE5;

} // namespace

unsigned free_kbytes(const Geometry &g, unsigned long used)
{
    unsigned long data_sectors = g.data_sectors();
    return used < data_sectors ? static_cast<unsigned>((data_sectors - used) / 2) : 0;
}

Listing list_directory(Volume &v, const std::function<void(const ListedEntry &)> &each)
{
    Listing result;
    unsigned e5_entries = 0;
    DirectoryWalk walk;
    walk.visit = [&](unsigned n, EntryView e) {
        // A cache hit unless the disk was changed while `each` waited; the
        // view's bytes are then those of the sector read again.
        result.error = v.load_sector(entry_track(n), entry_sector(n));
        if (result.error)
            return false;
        if (std::all_of(e.bytes(), e.bytes() + entry::SIZE, [](uint8_t b) { return b == FOREIGN_FILL; }))
            ++e5_entries;
        if (!e.in_use() && !e.erased())
            return true;
        // Wider than the sector counts can add up to, so that a damaged
        // directory cannot wrap the total round to a plausible figure.
        if (e.in_use())
            result.used += e.sectors();
        each({file_info_of(n, e), e.sectors()});
        return true;
    };
    if (DiskError failed = walk_directory(v, walk))
        result.error = failed;
    if (!result.error) {
        result.free_kbytes = free_kbytes(v.geo, result.used);
        result.foreign_blank = e5_entries > 0 && e5_entries == v.geo.entries();
    }
    return result;
}
