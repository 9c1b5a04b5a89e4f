// Utilities item 4: the read-only integrity check of chosen files: type
// against header byte, shared sectors, the sector chain against the map,
// and the file header against the first bytes of the data.
#include <cstring>

#include "maintenance/maintenance.h"
#include "platform/console.h"

namespace {

// Check 2: every other entry in use whose map meets the file's. Returns
// -1 when a directory read failed, otherwise whether a sharer was found.
int report_sharers(Volume &v, unsigned n, const uint8_t *file_FAT)
{
    bool found = false;
    cputs("Verifying file sector Integrity:\n");
    for (int t = 0; t < v.geo.dir_size; ++t) {
        for (int s = 1; s <= 10; ++s) {
            if (v.load_sector(static_cast<uint8_t>(t), static_cast<uint8_t>(s)))
                return -1;
            for (int half = 0; half < 2; ++half) {
                unsigned other = static_cast<unsigned>(t * ENTRIES_PER_TRACK + 2 * s - 1 + half);
                const uint8_t *e = v.buffer + half * entry::SIZE;
                if (other == n || e[entry::TYPE] == 0 || !maps_share(e + entry::MAP, file_FAT))
                    continue;
                char name[entry::NAME_LEN + 1];
                std::memcpy(name, e + entry::NAME, entry::NAME_LEN);
                name[entry::NAME_LEN] = 0;
                cprintf("File shares sectors with '%s'!\n", name);
                found = true;
            }
        }
    }
    if (!found)
        cputs("File sectors are intact.\n");
    return found;
}

// Check 3: the chain walked against the map. Returns -1 when a read
// failed, otherwise whether a fault was found.
int report_chain(Volume &v, uint8_t t, uint8_t s, unsigned count, uint8_t *file_FAT)
{
    switch (walk_chain(v, t, s, count, file_FAT, true)) {
    case ChainEnd::ReadFailed:
        return -1;
    case ChainEnd::Missing:
        cputs("File sector chain is missing sectors.\n");
        return 1;
    case ChainEnd::BadTrack:
        cprintf("Impossible track number (%u) in sector chain.\n", t);
        return 1;
    case ChainEnd::BadSector:
        cprintf("Impossible sector number (%u) in sector chain.\n", s);
        return 1;
    case ChainEnd::NotInMap:
        cputs("Sector in chain that does not occur in FAT.\n");
        return 1;
    case ChainEnd::TooLong:
        cputs("More sectors in chain than indicated in file header.\n");
        return 1;
    case ChainEnd::Complete:
        break;
    }
    if (!map_empty(file_FAT)) {
        cputs("File FAT does not match sector chain.\n");
        return 1;
    }
    cputs("File sector chain is intact and matches FAT.\n");
    return 0;
}

} // namespace

int check_file(Volume &v, const file_info &f)
{
    unsigned n = f.filenumber;
    cprintf("Checking '%s'....\n", f.filename);
    if (v.load_sector(entry_track(n), entry_sector(n)))
        return 1;
    // The checks below read other sectors into buffer: the entry's fields
    // are taken first.
    const uint8_t *e = v.buffer + entry_offset(n);
    uint8_t type = e[entry::TYPE];
    unsigned sectors = entry_sectors(e);
    uint8_t first_track = e[entry::FIRST_TRACK], first_sector = e[entry::FIRST_SECTOR];
    uint8_t header_data[header::SIZE];
    std::memcpy(header_data, e + entry::HEADER, header::SIZE);
    uint8_t file_FAT[MAP_BYTES];
    std::memcpy(file_FAT, e + entry::MAP, MAP_BYTES);
    bool fault = false;

    if ((type & KIND_MASK) < KIND_SNAP48 && (type & KIND_MASK) != header_data[header::TYPE] + 1) {
        cputs("File type and file byte in file data area don't match!\n");
        fault = true;
    }
    int shared = report_sharers(v, n, file_FAT);
    if (shared < 0)
        return 1;
    int chain = report_chain(v, first_track, first_sector, sectors, file_FAT);
    if (chain < 0)
        return 1;
    fault = fault || shared || chain;
    // Only the tape-style types carry a header, flag bits excluded.
    if (type < KIND_SNAP48) {
        if (v.load_sector(first_track, first_sector))
            return 1;
        if (std::memcmp(v.buffer, header_data, header::SIZE) != 0) {
            cputs("File header data does not match first 9 bytes of file.\n");
            fault = true;
        }
    }
    if (!fault)
        cputs("File intact.\n");
    return 0;
}

void file_check(Volume &v)
{
    clrscr();
    auto list = reserve_selection_list(v.geo);
    if (!list)
        return;
    int chosen = select_files(v, list.get(), SELECT_ERASE);
    if (chosen <= 0)
        return;
    clrscr();
    for (int i = 0; i < chosen; ++i)
        if (check_file(v, list[i]))
            return;
    list.reset();
    cputs("All done.\nPress any key.\n");
    getch();
}
