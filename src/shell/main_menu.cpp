// Start-up, the main menu with its MS-DOS disk test, and exit.
#include <string>

#include "archive/archive.h"
#include "catalogue/catalogue.h"
#include "disk/disk.h"
#include "frompc/frompc.h"
#include "maintenance/maintenance.h"
#include "platform/console.h"
#include "platform/diskette.h"
#include "platform/pcdrive.h"
#include "shell/prompts.h"
#include "shell/shell.h"
#include "topc/topc.h"

namespace {

// The drive parameter table for 10 sectors of 512 bytes a track.
const DriveParams DDPTType = {0xDF, 0x02, 0x25, 0x02, 0x0A, 0x02, 0xFF, 0x2E, 0x00, 0x0F, 0x08};

void draw_menu()
{
    // MS_drive counts from 0 = A:, so 2 shows as C: in entries 2 and 3.
    char pc = static_cast<char>('A' + MS_drive);
    clrscr();
    cputs("                                    TARNWICK\n\n");
    cputs("1) Directory of +D/Disciple disc.\n");
    cprintf("2) Copy +D/Disciple file(s) to %c:\n", pc);
    cprintf("3) Copy file(s) from %c: to +D/Disciple disc.\n", pc);
    cputs("4) Copy +D/Disciple file(s) to another +D/Disciple disc.\n");
    cputs("5) Pack +D/Disciple file(s).\n");
    cputs("6) Unpack packed +D/Disciple file(s).\n");
    cputs("7) View contents of Packed file.\n");
    cputs("8) +D/disciple disk utilities.\n");
    cputs("9) Disk drive settings.\n");
    cputs("X) Exit utility.\n");
}

// Entries 3, 6 and 7 share pc_to_spec(), told apart by its argument. Key 0 is accepted by the menu
// but falls to the default and does nothing.
void run_command(int key)
{
    switch (key) {
    case '1': cat_disk(); break;
    case '2': spec_to_pc(); break;
    case '3': pc_to_spec(1); break;
    case '4': spec_to_spec(); break;
    case '5': pack(); break;
    case '6': pc_to_spec(2); break;
    case '7': pc_to_spec(3); break;
    case '8': utils(); break;
    case '9': options(); break;
    default: break;
    }
}

} // namespace

// A failure is shown, with its reason cut to 60 characters, and the menu goes on. A raw image
// whose file write failed keeps its pending writes, so a later flush tries them again.
void make_durable()
{
    std::string error;
    if (!flush_disks(error))
        errorpf("Image not saved: %.60s", error.c_str());
}

int tarnwick()
{
    // Read before pc_setdisk() below changes it, since this value is what the exit puts back.
    origional_drive = static_cast<int16_t>(pc_getdisk());
    reset_disk_state();
    pc_setdisk(MS_drive);
    DriveParams POldDDPT = install_drive_params(DDPTType);

    for (;;) {
        draw_menu();
        int key = menu_key("1234567890X");
        if (key == 'X')
            break;
        // Keys 7, 8, 9 and 0 skip this test. A refusal redraws the menu with no command run and no
        // flush.
        if (key >= '1' && key <= '6' && refuse_msdos_disk())
            continue;
        run_command(key);
        make_durable();
    }

    // Reached only through X: a KeyboardEnded exception passes over both restores.
    pc_setdisk(origional_drive);
    install_drive_params(POldDDPT);
    return 0;
}
