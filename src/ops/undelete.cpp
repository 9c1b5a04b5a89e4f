// The disk map of the files in use, the check of an erased file, and restoring it.
#include "ops/undelete.h"

#include <cstring>

#include "core/chain_walk.h"
#include "core/directory.h"
#include "core/files.h"

// Rebuilds the volume's sector map from the files in use, tests erased files against it and
// restores them. The check and the restore both work on `v.map`, so build_disk_map has to run
// before them. Each restored file adds its own map, so a later check finds those sectors taken.
// header_type can supply the type that restore_file writes.
DiskError build_disk_map(Volume &v, const std::function<void(unsigned percent)> &progress)
{
    std::memset(v.map, 0, sizeof v.map);
    bool corrupt = false;
    DirectoryWalk walk;
    // Ten sectors to a track: with dir_size 4, the first sector gives 1 * 10 / 4 = 2 and the
    // fortieth gives 100.
    if (progress)
        walk.sector_read = [&](unsigned done) { progress((done + 1) * 10 / v.geo.dir_size); };
    walk.visit = [&](unsigned, EntryView e) {
        // The maps of two files in use never share a sector.
        corrupt = e.in_use() && !add_to_map(v.map, e.map());
        // Stopping at the first clash also keeps `corrupt` set, since the next entry would assign
        // it afresh.
        return !corrupt;
    };
    if (DiskError failed = walk_directory(v, walk))
        return failed;
    if (corrupt) {
        v.ui().problem({Problem::DiskMapCorrupt});
        return DiskError::Failed;
    }
    return DiskError::None;
}

ErasedFileCheck check_erased_file(Volume &v, unsigned n, const std::function<void()> &walk_starts)
{
    uint8_t t = entry_track(n), s = entry_sector(n);
    FileEntry file;
    if (stat_file(v, n, file))
        return ErasedFileCheck::EntryUnread;
    const EntryView e = file.view();
    if (maps_share(e.map(), v.map))
        return ErasedFileCheck::Overwritten;
    // The walk takes the sectors it meets out of this map, so it gets a copy and the entry's own
    // stays whole.
    uint8_t file_FAT[MAP_BYTES];
    std::memcpy(file_FAT, e.map(), MAP_BYTES);
    unsigned count = e.sectors();
    SectorAddr link = e.first();
    if (walk_starts)
        walk_starts();
    ChainEnd end = walk_chain(v, link.track, link.sector, count, file_FAT, false);
    if (end == ChainEnd::ReadFailed)
        return ErasedFileCheck::ChainUnread;
    // A complete chain can still leave mapped sectors unvisited: a count of 3 against a map of 4
    // leaves one over.
    if (end != ChainEnd::Complete || !map_empty(file_FAT))
        return ErasedFileCheck::Corrupt;
    if (v.load_sector(t, s))
        return ErasedFileCheck::EntryUnread;
    return ErasedFileCheck::Sound;
}

DiskError header_type(Volume &v, unsigned n, uint8_t &type)
{
    type = 0;
    FileEntry e;
    if (DiskError failed = stat_file(v, n, e))
        return failed;
    const uint8_t *copy = e.bytes.data() + entry::HEADER;
    if (copy[header::TYPE] >= KIND_CODE)
        return DiskError::None;
    EntrySource data(v, e, 0, header::SIZE, header::SIZE);
    uint8_t head[header::SIZE];
    if (!data.open() || data.next(head, sizeof head) != sizeof head)
        return DiskError::Failed;
    // Header types count from 0 and entry types from 1, so header byte 2 gives type 3.
    if (std::memcmp(head, copy, header::SIZE) == 0)
        type = static_cast<uint8_t>(copy[header::TYPE] + 1);
    return DiskError::None;
}

RestoreResult restore_file(Volume &v, unsigned n, uint8_t type)
{
    if (type == 0)
        return RestoreResult::NotThatType;
    FileEntry file;
    if (stat_file(v, n, file))
        return RestoreResult::Failed;
    EntryView e = file.view();
    if (type <= KIND_CODE && e.bytes()[entry::HEADER] != type - 1)
        return RestoreResult::NotThatType;
    e.set_type(type);
    if (write_entry(v, file))
        return RestoreResult::Failed;
    // Done only after the entry is written, so a failed write leaves the map as it was.
    for (int k = 0; k < MAP_BYTES; ++k)
        v.map[k] |= e.map()[k];
    return RestoreResult::Restored;
}
