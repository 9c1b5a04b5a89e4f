// Main-menu item 8: the utilities menu, with its own MS-DOS disk test.
#include "disk/disk.h"
#include "maintenance/maintenance.h"
#include "platform/console.h"
#include "shell/prompts.h"
#include "shell/shell.h"

void utils()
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
        if (key != '1' && refuse_msdos_disk())
            continue;
        switch (key) {
        case '1': form(); break;
        case '2': erase(); break;
        case '3': un_delete(); break;
        case '4': file_check(); break;
        }
        make_durable();
    }
}
