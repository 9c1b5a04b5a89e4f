// Main-menu item 1: the directory listing, two entries to a line, with the
// free space of the disk at the end.
#include <cstring>

#include "catalogue/catalogue.h"
#include "platform/console.h"

namespace {

void scroll_pause()
{
    cputs("Press any key to scroll");
    getch();
    cputs("\n");
}

} // namespace

int cat_disk(Volume &v)
{
    clrscr();
    int on_page = 0;
    // Wider than the sector counts can add up to, so that a damaged
    // directory cannot wrap the total round to a plausible figure.
    unsigned long used = 0;
    const unsigned entries = v.geo.entries();
    for (unsigned n = 1; n <= entries; ++n) {
        if (v.load_sector(entry_track(n), entry_sector(n)))
            return -1;
        const uint8_t *e = v.buffer + entry_offset(n);
        uint8_t type = e[entry::TYPE];
        if (type == 0 && e[entry::NAME] == 0)
            continue;
        ++on_page;
        unsigned k = entry_sectors(e);
        if (type != 0)
            used += k;
        char name[entry::NAME_LEN + 1];
        std::memcpy(name, e + entry::NAME, entry::NAME_LEN);
        name[entry::NAME_LEN] = 0;
        cprintf("%2d %10s %4d %s", static_cast<int>(n), name, static_cast<int>(k), file_type(type));
        switch (type & KIND_MASK) {
        case KIND_BASIC: {
            unsigned line = get16(e + entry::AUTO_RUN);
            if (line > 9999)
                cputs("            ");
            else
                cprintf("Line %-4u   ", line);
            break;
        }
        case KIND_CODE: {
            unsigned len = get16(e + entry::LENGTH);
            if (len == 0)
                cputs("             ");
            else
                cprintf("%5u,%-5u  ", get16(e + entry::START), len);
            break;
        }
        case KIND_OPENTYPE:
            cprintf(" %-6lu   ", static_cast<unsigned long>(opentype_length(e)));
            break;
        default:
            cputs("   ");
        }
        if (on_page % 2) {
            cputs(" ");
        } else {
            cputs("\n");
            if (on_page == 48) {
                scroll_pause();
                on_page = 0;
            }
        }
    }
    if (on_page % 2)
        cputs("\n");
    if (on_page >= 44 && on_page <= 47)
        scroll_pause();

    // A directory claiming more sectors than the disk has leaves no room.
    unsigned long data_sectors = v.geo.data_sectors();
    unsigned free_k = used < data_sectors ? static_cast<unsigned>((data_sectors - used) / 2) : 0;
    cprintf("\n%u free Kbytes left.\nPress any key to continue.", free_k);
    getch();
    return 1;
}
