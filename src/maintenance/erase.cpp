// Utilities item 2: erasing chosen files by clearing their type bytes; the
// rest of each entry and the data stay for a later undelete.
#include "disk/disk.h"
#include "maintenance/maintenance.h"
#include "platform/console.h"
#include "shell/prompts.h"

int erase_file(const file_info &f)
{
    unsigned n = f.filenumber;
    if (load_sector(entry_track(n), entry_sector(n)))
        return 1;
    cprintf("Erase '%s' ?(Y/N)", f.filename);
    if (menu_key("YN") == 'Y') {
        buffer[entry_offset(n) + entry::TYPE] = 0;
        if (write_sector(entry_track(n), entry_sector(n)))
            return 1;
        // Over the question, its tail covered by the blanks.
        cprintf("\r'%s' errased.            ", f.filename);
    }
    cputs("\n");
    return 0;
}

void erase()
{
    clrscr();
    auto list = reserve_selection_list();
    if (!list)
        return;
    int chosen = select_files(list.get(), SELECT_ERASE);
    if (chosen <= 0)
        return;
    clrscr();
    for (int i = 0; i < chosen; ++i)
        if (erase_file(list[i]))
            return;
}
