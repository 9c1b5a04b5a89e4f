// Utilities item 2: erasing chosen files by clearing their type bytes; the
// rest of each entry and the data stay for a later undelete.
#include "maintenance/maintenance.h"
#include "platform/console.h"
#include "menus/prompts.h"

int erase_file(Volume &v, const file_info &f)
{
    unsigned n = f.filenumber;
    if (v.load_sector(entry_track(n), entry_sector(n)))
        return 1;
    cprintf("Erase '%s' ?(Y/N)", f.filename);
    if (menu_key("YN") == 'Y') {
        v.buffer[entry_offset(n) + entry::TYPE] = 0;
        if (v.write_sector(entry_track(n), entry_sector(n)))
            return 1;
        // Over the question, its tail covered by the blanks.
        cprintf("\r'%s' errased.            ", f.filename);
    }
    cputs("\n");
    return 0;
}

void erase(Volume &v)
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
        if (erase_file(v, list[i]))
            return;
}
