// Main-menu item 2: copy chosen +D/DISCiPLE files to the PC drive.
#include <cstring>
#include <memory>

#include "catalogue/catalogue.h"
#include "console/console.h"
#include "platform/pcdrive.h"
#include "menus/prompts.h"
#include "menus/session.h"
#include "topc/topc.h"

namespace {
constexpr int NAME_MAX_LEN = 120;
}

void spec_to_pc(Session &s)
{
    Volume &v = s.vol;
    std::unique_ptr<file_info[]> list = reserve_selection_list(v.geo);
    if (!list)
        return;
    int chosen = select_files(v, list.get(), SELECT_TO_PC);
    if (chosen == 0)
        return;
    clrscr();
    for (int i = 0; i < chosen; ++i) {
        const file_info &f = list[i];
        if (v.load_sector(entry_track(f.filenumber), entry_sector(f.filenumber)))
            return;

        clrscr();
        cprintf("Enter output name for '%s' : ", f.filename);
        char text[NAME_MAX_LEN + 1];
        instring(text, NAME_MAX_LEN);
        if (text[0] == 0) {
            MGT_to_MS(f.filename, text);
            cprintf("%s", text);
        }
        putch('\n');
        if (std::strpbrk(text, "?*")) {
            cputs("Filename cannot contain '?' or '*'.\nPress any key.");
            getch();
            return;
        }

        // The drive of a typed name has no effect: PC files go to the PC
        // drive, into the typed directory for this one file.
        int result;
        {
            TypedPcPath typed(text, s.pc_drive);
            char outfile[OUTFILE_SIZE];
            std::strcpy(outfile, typed.name);
            v.forget_cache();
            result = cp_spec_to_pc(s, static_cast<int>(entry_offset(f.filenumber)), outfile);
        }
        if (result == -1)
            return;
    }
}
