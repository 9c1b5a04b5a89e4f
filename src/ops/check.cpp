// The integrity check of a file: four read-only checks whose findings are returned.
#include "ops/check.h"

#include <algorithm>
#include <cstring>

#include "core/chain.h"
#include "core/chain_walk.h"
#include "core/directory.h"
#include "core/snapshot_layout.h"
#include "formats/kinds.h"
#include "formats/listing.h"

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

bool type_matches_header(const uint8_t *entry)
{
    const uint8_t kind = entry[entry::TYPE] & KIND_MASK;
    return kind >= KIND_SNAP48 || kind == entry[entry::HEADER + header::TYPE] + 1;
}

bool header_matches_data(const uint8_t *entry, const uint8_t *data)
{
    return std::memcmp(data, entry + entry::HEADER, header::SIZE) == 0;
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
    // The checks below read other sectors into the buffer: the entry is
    // copied first.
    uint8_t entry_copy[entry::SIZE];
    std::memcpy(entry_copy, v.buffer + entry_offset(n), sizeof entry_copy);
    const EntryView e(entry_copy);
    const uint8_t type = e.type();
    const unsigned sectors = e.sectors();
    const SectorAddr first = e.first();
    uint8_t file_FAT[MAP_BYTES];
    std::memcpy(file_FAT, e.map(), MAP_BYTES);

    // Check 1: types 1 to 4 keep their type, less one, in the header.
    if (!type_matches_header(entry_copy))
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
    bool chain_intact = false;
    switch (walk_chain(v, t, s, sectors, file_FAT, true)) {
    case ChainEnd::Complete:
        chain_intact = map_empty(file_FAT);
        note(chain_intact ? Finding::ChainIntact : Finding::MapNotCovered);
        break;
    case ChainEnd::Missing: note(Finding::ChainMissing); break;
    case ChainEnd::BadTrack: note(Finding::ChainBadTrack, t); break;
    case ChainEnd::BadSector: note(Finding::ChainBadSector, s); break;
    case ChainEnd::NotInMap: note(Finding::ChainNotInMap); break;
    case ChainEnd::TooLong: note(Finding::ChainTooLong); break;
    case ChainEnd::ReadFailed: result.error = DiskError::Failed; return result;
    }

    // Check 4: the tape-style types carry a header (by the type byte as
    // stored, flag bits and all).
    if (header_is_checked(entry_copy)) {
        result.error = v.load_sector(first.track, first.sector);
        if (result.error)
            return result;
        if (!header_matches_data(entry_copy, v.buffer))
            note(Finding::HeaderMismatch);
    }
    if (scope == CheckScope::WhatGetNeeds)
        result.error = check_what_get_needs(e, chain_intact, [&](Finding what, unsigned value) { note(what, value); });
    return result;
}

namespace {

// The bytes of the program, as a source that ends with them.
class ProgramBytes : public ByteSource {
public:
    explicit ProgramBytes(const std::vector<uint8_t> &b) : bytes(b) {}
    size_t next(uint8_t *dest, size_t max) override
    {
        const size_t n = std::min(max, bytes.size() - at);
        std::memcpy(dest, bytes.data() + at, n);
        at += n;
        return n;
    }

private:
    const std::vector<uint8_t> &bytes;
    size_t at = 0;
};

// What the listing is written to: nothing.
class NoText : public ByteSink {
public:
    bool put(const uint8_t *, size_t) override { return true; }
};

// The bytes of its data that a file of this entry is read as: the header
// and its length, or the program if longer, for types 1 to 4; the length
// of opentype and of a snapshot's memory. 0: none that the length gives.
uint32_t bytes_read(const EntryView &e)
{
    switch (e.kind()) {
    case KIND_BASIC: return header::SIZE + std::max(e.length16(), e.prog_len());
    case KIND_NUMBER_ARRAY:
    case KIND_STRING_ARRAY:
    case KIND_CODE: return header::SIZE + e.length16();
    case KIND_OPENTYPE: return e.length();
    case KIND_SNAP48: return SNAP48_LEN;
    case KIND_SNAP128: return SNAP128_LEN;
    default: return 0;
    }
}

} // namespace

DiskError DiskCheck::check_what_get_needs(const EntryView &e, bool chain_intact, const Note &note)
{
    const uint8_t kind = e.kind();
    // A type byte with flag bits has had no check 4: its header is
    // looked at as a tape needs it, its type and length.
    if (kind_has_header(kind) && e.type() >= KIND_SNAP48) {
        if (DiskError err = v.load_sector(e.first().track, e.first().sector))
            return err;
        if (v.buffer[header::TYPE] + 1 != kind || get16(v.buffer + header::LENGTH) != e.length16())
            note(Finding::FileHeaderDisagrees, 0);
    }
    // A broken chain has been named: what its bytes hold is not known.
    if (!chain_intact)
        return DiskError::None;
    const uint64_t capacity = uint64_t{e.sectors()} * SECTOR_DATA;
    if (bytes_read(e) > capacity) {
        note(Finding::LengthPastChain, bytes_read(e));
        return DiskError::None;
    }
    if (kind != KIND_BASIC)
        return DiskError::None;
    // The program is listed as get lists it, into nothing.
    std::vector<uint8_t> program(e.prog_len());
    ChainReader in(v, e.sectors(), e.map(), e.prog_len(), e.prog_len());
    if (DiskError err = in.start(e.first(), header::SIZE))
        return err;
    if (in.read(program.data(), program.size()) < program.size())
        return DiskError::Failed;
    ProgramBytes source(program);
    NoText text;
    const ListingResult r = list_basic(source, e.prog_len(), text);
    if (r.error == ListingResult::Source)
        note(Finding::LinePastProgram, 0);
    else if (r.error == ListingResult::LineNumber)
        note(Finding::ListingLineNumber, r.line);
    return DiskError::None;
}
