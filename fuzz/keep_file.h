// A file that is on the disk before an import or an unpack: entry 2, code,
// two sectors (one at the start of the data area, one at the very end), so
// that a target can check that nothing of it changed.
#pragma once

#include "fuzz_support.h"

namespace fuzz {

constexpr unsigned KEEP_ENTRY = 2;

inline void put_keep_file(Run &r)
{
    uint8_t *e = r.entry(KEEP_ENTRY);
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
        set_sec(e + entry::MAP, chain[i][0], chain[i][1], 1);
        uint8_t *d = r.disk->sector_data(chain[i][0], chain[i][1]);
        for (int b = 0; b < SECTOR_DATA; ++b)
            d[b] = static_cast<uint8_t>(b * 13 + i);
        if (i == 0)
            std::memcpy(d, e + entry::HEADER, header::SIZE);
        d[LINK_TRACK] = i == 0 ? chain[1][0] : 0;
        d[LINK_SECTOR] = i == 0 ? chain[1][1] : 0;
    }
}

// Aborts when the command touched anything but these entries and the
// sectors that were free.
inline void check_keep_file(Run &r, const std::vector<uint8_t> &before, const std::vector<unsigned> &allowed = {1})
{
    uint8_t map[MAP_BYTES];
    std::memcpy(map, before.data() + r.disk->offset(0, entry_track(KEEP_ENTRY), entry_sector(KEEP_ENTRY)) +
                         entry_offset(KEEP_ENTRY) + entry::MAP,
                MAP_BYTES);
    check_untouched(before, *r.disk, allowed, map);
    check_maps_disjoint(*r.disk);
}

} // namespace fuzz
