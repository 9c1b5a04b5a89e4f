// Main-menu items 3, 6 and 7: the PC file name, its matches, and the
// operation run on each.
#include "frompc/frompc.h"

#include "archive/archive.h"
#include "console/console.h"
#include "menus/prompts.h"
#include "menus/session.h"

void pc_to_spec(Session &s, uint8_t function)
{
    static const char *const prompts[] = {
        "Enter file(s) to be copied to +D/Disciple disk :",
        "Enter file(s) to be unpacked :",
        "Enter packed file(s) to be viewed :",
    };
    int16_t line_count = 0;
    bool copied = false;
    clrscr();
    char typed[81];
    do {
        cputs(prompts[function - 1]);
        instring(typed, 80);
    } while (!typed[0]);
    cputs("\n");

    // The search always runs on the PC drive, whatever drive was typed;
    // the current directory is the PC drive's own again afterwards.
    {
        TypedPcPath pattern(typed, s.pc_drive);
        ffblk match;
        for (int done = pc_findfirst(pattern.name, &match); !done; done = pc_findnext(&match)) {
            if (function == 3 && !copied)
                clrscr();
            copied = true;
            int result = function == 1   ? copy_pc_to_spec(s, match)
                         : function == 2 ? unpack_file(s, match.ff_name, 0)
                                         : view_file(s, match.ff_name, &line_count);
            if (result)
                return;
        }
    }

    if (!copied) {
        cprintf("No matches to '%s' found.\nPress any key.", typed);
        getch();
        return;
    }
    if (function == 3) {
        if (line_count > 22) {
            cputs("Press any key to scroll.\r");
            getch();
        }
        cputs("\nPress any key to continue.");
        getch();
    }
}
