// Utilities item 3: bringing erased files back once their sectors are found
// to be still their own and their chains agree with their maps.
#include <cstring>

#include "maintenance/maintenance.h"
#include "platform/console.h"
#include "menus/prompts.h"

namespace {

// The type letters of the dialog: letter i writes type byte i + 1; the
// first four must agree with the file header kept in entry byte 211. K is
// taken like the others, since the menu offers it.
constexpr const char *TYPE_LETTERS = "ABCDEFGHIJKX";
constexpr const char *HEADER_WORDS[] = {"BASIC", "Number array", "String array", "Code"};

void add_to_disk_map(Volume &v, const uint8_t *map)
{
    for (int k = 0; k < MAP_BYTES; ++k)
        v.map[k] |= map[k];
}

void corrupt(const file_info &f)
{
    cprintf("'%s' is corrupt.            \nPress any key.\n", f.filename);
    getch();
}

} // namespace

int build_disk_map(Volume &v)
{
    std::memset(v.map, 0, sizeof v.map);
    cputs("Reading disk sector allocation:   0%\b");
    for (int t = 0; t < v.geo.dir_size; ++t) {
        for (int s = 1; s <= 10; ++s) {
            if (v.load_sector(static_cast<uint8_t>(t), static_cast<uint8_t>(s)))
                return 1;
            cprintf("\b\b\b%3d", ((t * 10 + s) * 10) / v.geo.dir_size);
            for (int half = 0; half < 2; ++half) {
                const uint8_t *e = v.buffer + half * entry::SIZE;
                if (e[entry::TYPE] == 0)
                    continue;
                // The maps of two files in use never share a sector.
                if (maps_share(e + entry::MAP, v.map)) {
                    cputs("\nFile information area is corrupt!\nPress any key.");
                    getch();
                    return 1;
                }
                add_to_disk_map(v, e + entry::MAP);
            }
        }
    }
    return 0;
}

int undelete_file(Volume &v, const file_info &f)
{
    unsigned n = f.filenumber;
    uint8_t t = entry_track(n), s = entry_sector(n);
    clrscr();
    cprintf("Attempting to undelete '%s'\n", f.filename);
    if (v.load_sector(t, s))
        return 1;
    const uint8_t *e = v.buffer + entry_offset(n);
    if (maps_share(e + entry::MAP, v.map)) {
        cprintf("\nAnother file has overwritten data from '%s'\nPress any key.\n", f.filename);
        getch();
        return 0;
    }
    uint8_t file_FAT[MAP_BYTES];
    std::memcpy(file_FAT, e + entry::MAP, MAP_BYTES);
    unsigned count = entry_sectors(e);
    uint8_t link_t = e[entry::FIRST_TRACK], link_s = e[entry::FIRST_SECTOR];
    cprintf("\nChecking sectors in '%s'...\n", f.filename);
    ChainEnd end = walk_chain(v, link_t, link_s, count, file_FAT, false);
    // A read error has been reported by load_sector; the file stays erased.
    if (end == ChainEnd::ReadFailed)
        return 0;
    if (end != ChainEnd::Complete || !map_empty(file_FAT)) {
        corrupt(f);
        return 0;
    }
    // The walk has used buffer: the entry's sector again.
    if (v.load_sector(t, s))
        return 1;
    uint8_t *entry = v.buffer + entry_offset(n);
    cprintf("\n\nEnter filetype for '%s':\n", f.filename);
    cputs("A) BASIC\nB) Numeric Array\nC) String Array\nD)Code\nE)48K Snapshot\n");
    cputs("F) Microdrive\nG) Screen$\nH) Special\nI) 128K Snapshot\n");
    cputs("J) Opentype\nK) Execute\nX) Leave erased\n");
    int key = menu_key(TYPE_LETTERS);
    if (key == 'X')
        return 0;
    int letter = key - 'A';
    if (letter < 4 && entry[entry::HEADER] != letter) {
        cprintf("'%s' is not a %s file!\nPress any key\n", f.filename, HEADER_WORDS[letter]);
        getch();
        return 0;
    }
    entry[entry::TYPE] = static_cast<uint8_t>(letter + 1);
    if (v.write_sector(t, s))
        return 1;
    cprintf("'%s' has been un-errased.\n", f.filename);
    // Files restored later in this run are tested against this one too.
    add_to_disk_map(v, entry + entry::MAP);
    return 0;
}

void un_delete(Volume &v)
{
    clrscr();
    auto list = reserve_selection_list(v.geo);
    if (!list)
        return;
    if (build_disk_map(v))
        return;
    int chosen = select_files(v, list.get(), SELECT_UNDELETE);
    for (int i = 0; i < chosen; ++i)
        if (undelete_file(v, list[i]))
            return;
}
