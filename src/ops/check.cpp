// The integrity check of a file: four read-only checks whose findings are returned.
#include "ops/check.h"

#include <cstring>

#include "core/chain_walk.h"
#include "core/directory.h"

bool is_fault(Finding f)
{
    return f != Finding::SharingScan && f != Finding::SectorsIntact && f != Finding::ChainIntact;
}

bool CheckResult::intact() const
{
    if (error)
        return false;
    for (const CheckFinding &f : findings)
        if (is_fault(f.what))
            return false;
    return true;
}

DiskError DiskCheck::read_directory()
{
    directory_read = false;
    in_use.clear();
    std::memset(claimed, 0, sizeof claimed);
    std::memset(claimed_twice, 0, sizeof claimed_twice);
    DirectoryWalk walk;
    walk.visit = [&](unsigned n, EntryView e) {
        if (!e.in_use())
            return true;
        in_use.push_back({n, e.name(), {}});
        std::memcpy(in_use.back().map, e.map(), MAP_BYTES);
        for (int k = 0; k < MAP_BYTES; ++k) {
            claimed_twice[k] = static_cast<uint8_t>(claimed_twice[k] | (claimed[k] & e.map()[k]));
            claimed[k] = static_cast<uint8_t>(claimed[k] | e.map()[k]);
        }
        return true;
    };
    if (DiskError e = walk_directory(v, walk))
        return e;
    directory_read = true;
    read_at_change = v.disk_changes();
    return DiskError::None;
}

CheckResult check_file(Volume &v, unsigned n, const std::function<void(const CheckFinding &)> &found)
{
    return DiskCheck(v).check(n, found);
}

CheckResult DiskCheck::check(unsigned n, const std::function<void(const CheckFinding &)> &found)
{
    CheckResult result;
    auto note = [&](Finding what, unsigned value = 0, std::string name = {}) {
        result.findings.push_back({what, value, std::move(name)});
        if (found)
            found(result.findings.back());
    };

    result.error = v.load_sector(entry_track(n), entry_sector(n));
    if (result.error)
        return result;
    // The checks below read other sectors into the buffer: the entry's
    // fields are taken first.
    EntryView e(v.buffer + entry_offset(n));
    const uint8_t type = e.type(), kind = e.kind();
    const unsigned sectors = e.sectors();
    const SectorAddr first = e.first();
    uint8_t header_data[header::SIZE];
    std::memcpy(header_data, e.bytes() + entry::HEADER, header::SIZE);
    uint8_t file_FAT[MAP_BYTES];
    std::memcpy(file_FAT, e.map(), MAP_BYTES);

    // Check 1: types 1 to 4 keep their type, less one, in the header.
    if (kind < KIND_SNAP48 && kind != header_data[header::TYPE] + 1)
        note(Finding::TypeMismatch);

    // Check 2: two files in use never share a sector.
    note(Finding::SharingScan);
    if (!directory_read || read_at_change != v.disk_changes()) {
        result.error = read_directory();
        if (result.error)
            return result;
    }
    bool shared = false;
    // Only a file with a sector that others claim too is compared with each.
    if (maps_share(file_FAT, type != 0 ? claimed_twice : claimed))
        for (const InUse &o : in_use)
            if (o.n != n && maps_share(o.map, file_FAT)) {
                note(Finding::SharesSectors, 0, o.name);
                shared = true;
            }
    if (!shared)
        note(Finding::SectorsIntact);

    // Check 3: the chain visits each sector of the map once, in `sectors`
    // steps, and ends there.
    uint8_t t = first.track, s = first.sector;
    switch (walk_chain(v, t, s, sectors, file_FAT, true)) {
    case ChainEnd::Complete: note(map_empty(file_FAT) ? Finding::ChainIntact : Finding::MapNotCovered); break;
    case ChainEnd::Missing: note(Finding::ChainMissing); break;
    case ChainEnd::BadTrack: note(Finding::ChainBadTrack, t); break;
    case ChainEnd::BadSector: note(Finding::ChainBadSector, s); break;
    case ChainEnd::NotInMap: note(Finding::ChainNotInMap); break;
    case ChainEnd::TooLong: note(Finding::ChainTooLong); break;
    case ChainEnd::ReadFailed: result.error = DiskError::Failed; return result;
    }

    // Check 4: only the tape-style types carry a header, flag bits excluded.
    if (type < KIND_SNAP48) {
        result.error = v.load_sector(first.track, first.sector);
        if (result.error)
            return result;
        if (std::memcmp(v.buffer, header_data, header::SIZE) != 0)
            note(Finding::HeaderMismatch);
    }
    return result;
}
