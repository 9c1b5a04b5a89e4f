// Utilities item 2: the chosen files, each erased once the user says yes.
#include "menus/utils.h"

#include "menus/prompts.h"
#include "menus/select_files.h"
#include "ops/erase.h"
#include "console/console.h"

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
    for (int i = 0; i < chosen; ++i) {
        const file_info &f = list[i];
        EraseResult r = erase_file(v, f.filenumber, [&] {
            cprintf("Erase '%s' ?(Y/N)", f.filename);
            return menu_key("YN") == 'Y';
        });
        if (r == EraseResult::Failed)
            return;
        // Over the question, its tail covered by the blanks.
        if (r == EraseResult::Erased)
            cprintf("\r'%s' errased.            ", f.filename);
        cputs("\n");
    }
}
