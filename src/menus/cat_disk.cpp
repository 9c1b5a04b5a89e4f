// Main-menu item 1: the directory listing, two entries to a line, paged, with the free space.
#include "menus/cat_disk.h"

#include "formats/kinds.h"
#include "menus/prompts.h"
#include "menus/type_column.h"
#include "ops/list.h"
#include "console/console.h"

int cat_disk(Volume &v)
{
    clrscr();
    int on_page = 0;
    // Two entries a line, a screenful of lines a page (24 on the 80x25
    // screen: 48 entries).
    auto page_entries = [] { return 2 * console().page_lines(); };
    Listing listing = list_directory(v, [&](const ListedEntry &entry) {
        const file_info &f = entry.info;
        ++on_page;
        cprintf("%2d %10s %4d %s", f.filenumber, f.filename, static_cast<int>(entry.sectors), file_type(f.filetype));
        cputs(type_column(f, f.length != 0).c_str());
        if (on_page % 2) {
            cputs(" ");
            return;
        }
        cputs("\n");
        if (on_page >= page_entries()) {
            scroll_pause();
            on_page = 0;
        }
    });
    if (listing.error)
        return -1;
    if (on_page % 2)
        cputs("\n");
    // A nearly full page leaves no room for the free space lines.
    if (on_page >= page_entries() - 4 && on_page < page_entries())
        scroll_pause();
    if (listing.foreign_blank)
        cputs("This disk is not formatted for +D/DISCiPLE (its directory is all 0xE5).\n");
    cprintf("\n%u free Kbytes left.\nPress any key to continue.", listing.free_kbytes);
    getch();
    return 1;
}
