// The disk that an import or an unpack meets: a file in entry 2 (code, two
// sectors: one at the start of the data area, one at the very end), and,
// as an option byte asks, a file in entry 3 that takes all but a few free
// sectors and a disk error injected at one access. Afterwards a target
// checks that nothing of what was there changed.
#pragma once

#include "fuzz_support.h"

namespace fuzz {

constexpr unsigned KEEP_ENTRY = 2, FULL_ENTRY = 3;

inline void put_keep_file(Disk &d)
{
    uint8_t *e = d.entry(KEEP_ENTRY);
    e[entry::TYPE] = KIND_CODE;
    std::memcpy(e + entry::NAME, "KEEP      ", entry::NAME_LEN);
    set_entry_sectors(e, 2);
    const uint8_t chain[2][2] = {{4, 1}, {SIDE_BIT | 79, 10}};
    e[entry::FIRST_TRACK] = chain[0][0];
    e[entry::FIRST_SECTOR] = chain[0][1];
    e[entry::HEADER] = KIND_CODE - 1;
    put16(e + entry::LENGTH, 2 * SECTOR_DATA - header::SIZE);
    put16(e + entry::START, 32768);
    for (int i = 0; i < 2; ++i) {
        set_sec(d.vol.geo, e + entry::MAP, chain[i][0], chain[i][1], 1);
        uint8_t *s = d.mem->sector_data(chain[i][0], chain[i][1]);
        for (int b = 0; b < SECTOR_DATA; ++b)
            s[b] = static_cast<uint8_t>(b * 13 + i);
        if (i == 0)
            std::memcpy(s, e + entry::HEADER, header::SIZE);
        s[LINK_TRACK] = i == 0 ? chain[1][0] : 0;
        s[LINK_SECTOR] = i == 0 ? chain[1][1] : 0;
    }
}

// The option bits 1-7 of a target's first byte. Bits 1-3: 0 leaves the
// disk empty but for the file in entry 2; otherwise entry 3 holds a file
// (its map only) that leaves this many sectors free. Bits 4-7: 0 injects
// no error; otherwise this access answers a read error, write protection
// or a disk change once (the last two asked about, and tried again once).
inline void apply_options(Disk &d, uint8_t options)
{
    const Geometry &g = d.vol.geo;
    static const unsigned free_left[8] = {0, 0, 1, 2, 10, 40, 97, 300};
    if (unsigned left = free_left[(options >> 1) & 7]) {
        uint8_t *e = d.entry(FULL_ENTRY);
        e[entry::TYPE] = KIND_OPENTYPE;
        std::memcpy(e + entry::NAME, "FULL      ", entry::NAME_LEN);
        const uint8_t *keep = d.entry(KEEP_ENTRY) + entry::MAP;
        unsigned taken = 0;
        for (unsigned b = 0; b < g.data_sectors() && b < MAP_BITS; ++b) {
            const bool is_keep = keep[b / 8] >> (b % 8) & 1;
            const bool stays_free = b >= 700 && b < 700 + left;
            if (!is_keep && !stays_free) {
                e[entry::MAP + b / 8] |= static_cast<uint8_t>(1 << (b % 8));
                ++taken;
            }
        }
        set_entry_sectors(e, taken);
        e[entry::FIRST_TRACK] = 4;
        e[entry::FIRST_SECTOR] = 2;
    }
    static const unsigned access[16] = {0, 1, 2, 3, 5, 8, 13, 21, 34, 41, 42, 43, 44, 60, 100, 200};
    if (unsigned n = access[options >> 4 & 15]) {
        static const int statuses[3] = {STATUS_CRC, STATUS_WRITE_PROTECTED, STATUS_DISK_CHANGED};
        d.mem->fail_at(n, statuses[n % 3]);
        d.ui.retries = 1;
    }
}

// The entries free in an image taken earlier.
inline std::vector<unsigned> free_entries(Disk &d, const std::vector<uint8_t> &before)
{
    std::vector<unsigned> free;
    for (unsigned n = 1; n <= d.vol.geo.entries(); ++n)
        if (!d.entry_in(before, n)[entry::TYPE])
            free.push_back(n);
    return free;
}

// Aborts when the operation touched anything but these entries and the
// sectors that were free, or left two entries sharing a sector.
inline void check_keep_file(Disk &d, const std::vector<uint8_t> &before, const std::vector<unsigned> &allowed)
{
    uint8_t map[MAP_BYTES] = {};
    for (unsigned n = 1; n <= d.vol.geo.entries(); ++n) {
        const uint8_t *e = d.entry_in(before, n);
        if (e[entry::TYPE])
            for (int k = 0; k < MAP_BYTES; ++k)
                map[k] |= e[entry::MAP + k];
    }
    check_untouched(before, d, allowed, map);
    check_maps_disjoint(d);
}

} // namespace fuzz
