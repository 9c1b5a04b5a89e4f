// The directory listing: the entries ever used, and the free space.
#include "ops/list.h"

#include "core/directory.h"

unsigned free_kbytes(const Geometry &g, unsigned long used)
{
    unsigned long data_sectors = g.data_sectors();
    return used < data_sectors ? static_cast<unsigned>((data_sectors - used) / 2) : 0;
}

Listing list_directory(Volume &v, const std::function<void(const ListedEntry &)> &each)
{
    Listing result;
    DirectoryWalk walk;
    walk.visit = [&](unsigned n, EntryView e) {
        // A cache hit unless the disk was changed while `each` waited; the
        // view's bytes are then those of the sector read again.
        result.error = v.load_sector(entry_track(n), entry_sector(n));
        if (result.error)
            return false;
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
    if (!result.error)
        result.free_kbytes = free_kbytes(v.geo, result.used);
    return result;
}
