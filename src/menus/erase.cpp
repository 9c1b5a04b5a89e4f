// Utilities item 2: the chosen files, each erased once the user says yes.
#include "menus/utils.h"

#include "menus/menu_interaction.h"
#include "menus/prompts.h"
#include "menus/select_files.h"
#include "ops/erase.h"
#include "console/console.h"

void erase(Volume &v)
{
    clrscr();
    const ChosenFiles chosen = choose_files(v, SELECT_ERASE);
    if (chosen.count == 0)
        return;
    unsigned erased = 0;
    for (int i = 0; i < chosen.count; ++i) {
        const file_info &f = chosen.list[i];
        EraseResult r = erase_file(v, f.filenumber, [&] {
            cprintf("Erase '%s' ?(Y/N)", f.filename);
            return menu_key("YN") == 'Y';
        });
        if (r == EraseResult::Failed)
            break;
        // Over the question, its tail covered by the blanks.
        if (r == EraseResult::Erased) {
            cprintf("\r'%s' errased.            ", f.filename);
            ++erased;
        }
        cputs("\n");
    }
    tell_done(erased, "erased");
}
