// Fuzz target: the bytes after the first are a disk, the directory tracks
// first and then the data area, side 0 and then side 1. The operations
// that only read the disk run on it as the commands run them: the
// listing, the selection for each command, the integrity check and the
// reading of every file in use, the copy to the PC of every file that has
// a PC form, and the disk map with the check of every erased file an
// undelete is offered. None may change the disk; what they read must agree
// with the chains as they lie on the image, and with each other.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "core/directory.h"
#include "formats/kinds.h"
#include "fuzz_support.h"
#include "ops/check.h"
#include "ops/list.h"
#include "ops/read_file.h"
#include "ops/select.h"
#include "ops/undelete.h"
#include "pc_copy.h"

namespace {

// The geometry the first byte asks for: 40 tracks (bit 1), one side
// (bit 2), the number of directory tracks (bits 3-5), as the settings
// allow them (the data area within the allocation map); the usual one
// otherwise.
Geometry geometry_of(uint8_t options)
{
    static const uint8_t dir_sizes[8] = {4, 1, 2, 3, 6, 10, 20, 39};
    Geometry g;
    g.tracks = options & 2 ? 40 : 80;
    g.sides = options & 4 ? 1 : 2;
    g.dir_size = dir_sizes[(options >> 3) & 7];
    if (g.dir_size > g.tracks || g.data_sectors() > static_cast<unsigned long>(MAP_BITS))
        return {};
    return g;
}

// What the commands found, for the later ones to agree with.
struct Findings {
    std::vector<unsigned> intact_chains; // entries whose chain the check found intact
    std::map<unsigned, std::vector<uint8_t>> data; // the data read of each entry
};

// The entries offered to a caller, read as the selection screen reads them.
std::vector<file_info> offered_to(fuzz::Disk &d, uint8_t caller)
{
    std::vector<file_info> list(d.vol.geo.entries());
    int count = 0;
    if (read_offered(d.vol, caller, list.data(), count, {}))
        return {};
    if (count < 0 || static_cast<unsigned>(count) > list.size())
        fuzz::finding("the selection offers more entries than the directory holds");
    list.resize(static_cast<size_t>(count));
    unsigned last = 0;
    for (const file_info &f : list) {
        if (f.filenumber <= last || f.filenumber > d.vol.geo.entries())
            fuzz::finding("the selection offers entries out of order");
        last = f.filenumber;
        if (!offered(EntryView(d.entry(f.filenumber)), caller) || f.filetype != d.entry(f.filenumber)[entry::TYPE])
            fuzz::finding("the selection offers an entry it should not");
    }
    return list;
}

void check_listing(fuzz::Disk &d)
{
    unsigned last = 0;
    unsigned long used = 0;
    const Listing l = list_directory(d.vol, [&](const ListedEntry &e) {
        const unsigned n = e.info.filenumber;
        if (n <= last || n > d.vol.geo.entries())
            fuzz::finding("the listing gives entries out of order");
        last = n;
        EntryView on_disk(d.entry(n));
        if (!on_disk.in_use() && !on_disk.erased())
            fuzz::finding("the listing gives an entry never used");
        if (on_disk.in_use())
            used += on_disk.sectors();
    });
    if (!l.error && (l.used != used || l.free_kbytes != free_kbytes(d.vol.geo, used)))
        fuzz::finding("the listing's figures are not its entries'");
}

// Each file in use checked as the command checks them (one pass over the
// directory, and what get needs), until a read fails (the command ends
// then). A chain found intact runs for the entry's sector count on the
// image.
void check_files(fuzz::Disk &d, Findings &found)
{
    DiskCheck disk(d.vol, CheckScope::WhatGetNeeds);
    for (const file_info &f : offered_to(d, SELECT_ERASE)) {
        const CheckResult r = disk.check(f.filenumber, {});
        if (r.error)
            return;
        for (const CheckFinding &c : r.findings)
            if (c.what == Finding::ChainIntact) {
                EntryView e(d.entry(f.filenumber));
                if (fuzz::chain_data(d, e.first(), e.sectors()).size() != e.sectors() * size_t{SECTOR_DATA})
                    fuzz::finding("entry " + std::to_string(f.filenumber) + ": a chain found intact is shorter than its sector count");
                found.intact_chains.push_back(f.filenumber);
            }
    }
}

// Each file in use read as bytes: what is read is what lies along its
// chain. A file whose chain the check found intact, and whose length its
// sectors hold, reads whole unless a disk error came between (an entry of
// no sectors has no chain to read: its first sector is refused).
void read_files(fuzz::Disk &d, Findings &found, bool errors_injected)
{
    for (const file_info &f : offered_to(d, SELECT_ERASE)) {
        EntryView e(d.entry(f.filenumber));
        DiskFile file;
        const ReadResult r = read_file(d.vol, f.filenumber, file);
        const uint32_t length = kind_has_header(e.kind()) ? header::SIZE + e.length16()
                                : e.kind() == KIND_OPENTYPE ? e.length()
                                                            : e.sectors() * uint32_t{SECTOR_DATA};
        const bool intact = std::find(found.intact_chains.begin(), found.intact_chains.end(), f.filenumber) !=
                            found.intact_chains.end();
        if (r != ReadResult::Read) {
            if (!errors_injected && intact && e.sectors() > 0 && length <= e.sectors() * uint32_t{SECTOR_DATA})
                fuzz::finding("entry " + std::to_string(f.filenumber) + " could not be read, its chain intact");
            continue;
        }
        if (file.type != e.type() || file.name_string() != e.name())
            fuzz::finding("entry " + std::to_string(f.filenumber) + " read with another type or name");
        // The first sector is read whatever the count (and the map) say.
        const std::vector<uint8_t> chain = fuzz::chain_data(d, e.first(), std::max(e.sectors(), 1u));
        if (chain.size() < length || file.data.size() != length ||
            !std::equal(file.data.begin(), file.data.end(), chain.begin()))
            fuzz::finding("entry " + std::to_string(f.filenumber) + " read otherwise than its chain holds it");
        const std::span<const uint8_t> body = file.body();
        found.data[f.filenumber].assign(body.begin(), body.end());
    }
}

// Each file offered to the copy to the PC copied, until the command stops:
// code and opentype in the three forms in turn by entry number, 48K
// snapshots as .SNA when `sna`. Raw and text copies are the data read,
// text with each 0x0D as 0x0A; snapshots read back through the codec.
void copy_files(fuzz::Disk &d, const Findings &found, bool sna)
{
    for (const file_info &f : offered_to(d, SELECT_TO_PC)) {
        const uint8_t kind = f.filetype & KIND_MASK;
        const bool snapshot = kind == KIND_SNAP48 || kind == KIND_SNAP128;
        CodeForm form;
        form.text = f.filenumber % 3 != 0;
        form.astrum = f.filenumber % 3 == 2;
        const uint8_t snap_type = sna && kind == KIND_SNAP48 ? 1 : 0;
        const fuzz::PcCopy c = fuzz::copy_to_pc(d, f.filenumber, form, snap_type);
        if (c.result == ToPcResult::Stop)
            return;
        if (c.result != ToPcResult::Copied)
            continue;
        if (snapshot) {
            fuzz::check_exported_snapshot(d, c, snap_type);
        } else if (kind != KIND_BASIC && !form.astrum) {
            const auto read = found.data.find(f.filenumber);
            if (read == found.data.end())
                continue;
            std::vector<uint8_t> want = read->second;
            if (form.text)
                std::replace(want.begin(), want.end(), uint8_t{0x0D}, uint8_t{0x0A});
            if (c.bytes != want)
                fuzz::finding("entry " + std::to_string(f.filenumber) + " copied to the PC otherwise than it reads");
        }
    }
}

// The checks of an undelete for every erased file it is offered, until an
// entry cannot be read.
void check_erased_files(fuzz::Disk &d)
{
    if (build_disk_map(d.vol, {}))
        return;
    for (const file_info &f : offered_to(d, SELECT_UNDELETE))
        if (check_erased_file(d.vol, f.filenumber, {}) == ErasedFileCheck::EntryUnread)
            return;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte: .SNA rather than .Z80 for 48K snapshots (bit 0), the
    // geometry (bits 1-5), and a read error at one early access of each
    // command (bits 6-7).
    const uint8_t options = data[0];
    fuzz::Disk d(geometry_of(options));
    ++data;
    --size;
    const Geometry &g = d.vol.geo;
    for (size_t at = 0, n = 0; at < size && n < 2u * g.tracks; ++n)
        for (int s = 1; s <= SECTORS_PER_TRACK && at < size; ++s, at += SECTOR_BYTES) {
            const uint8_t t = static_cast<uint8_t>(n < g.tracks ? n : SIDE_BIT | (n - g.tracks));
            std::memcpy(d.mem->sector_data(t, s), data + at, std::min<size_t>(SECTOR_BYTES, size - at));
        }
    const std::vector<uint8_t> before = d.mem->image();
    static const unsigned fail_after[4] = {0, 7, 30, 90};
    const unsigned fail = fail_after[options >> 6];
    auto command = [&](const char *name, const std::function<void()> &run) {
        if (fail)
            d.mem->fail_at(d.mem->accesses + fail, STATUS_CRC);
        run();
        fuzz::check_same(before, d, name);
    };
    Findings found;
    command("the listing", [&] { check_listing(d); });
    command("the check", [&] { check_files(d, found); });
    command("the reading", [&] { read_files(d, found, fail != 0); });
    command("the copy to the PC", [&] { copy_files(d, found, options & 1); });
    command("the undelete checks", [&] { check_erased_files(d); });
    return 0;
}
