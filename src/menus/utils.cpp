// Main-menu item 8: the utilities menu, with its own MS-DOS disk test.
#include "menus/utils.h"

#include "menus/prompts.h"
#include "menus/session.h"
#include "menus/shell.h"
#include "console/console.h"

void utils(Session &s)
{
    for (;;) {
        clrscr();
        cputs("+D/Disciple disk handling utilities.\n\n");
        cputs("1) Format +D/Disciple disk.\n");
        cputs("2) Erase file(s) on +D/disciple disk.\n");
        cputs("3) Retreive deleted file(s) on +D/disciple disk.\n");
        cputs("4) File integrity check.\n");
        cputs("X) Return to main menu.\n");
        int key = menu_key("1234X");
        if (key == 'X')
            return;
        // Formatting may go ahead on an MS-DOS disk; the others read a
        // +D/DISCiPLE directory and refuse one.
        if (key != '1' && refuse_msdos_disk(s.vol))
            continue;
        switch (key) {
        case '1': form(s.vol); break;
        case '2': erase(s.vol); break;
        case '3': un_delete(s.vol); break;
        case '4': file_check(s.vol); break;
        }
        make_durable(s);
    }
}
