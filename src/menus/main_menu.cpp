// Start-up, the main menu with its MS-DOS disk test, and exit.
#include <string>

#include "menus/archive_menus.h"
#include "formats/names.h"
#include "menus/cat_disk.h"
#include "menus/select_files.h"
#include "ops/drive_geometry.h"
#include "ops/select.h"
#include "menus/copy_from_pc.h"
#include "menus/utils.h"
#include "console/console.h"
#include "platform/diskette.h"
#include "platform/pcdrive.h"
#include "menus/prompts.h"
#include "menus/session.h"
#include "menus/shell.h"
#include "menus/copy_to_pc.h"

namespace {

// The drive parameter table for 10 sectors of 512 bytes a track.
const DriveParams DDPTType = {0xDF, 0x02, 0x25, 0x02, 0x0A, 0x02, 0xFF, 0x2E, 0x00, 0x0F, 0x08};

// The screen is drawn afresh from the session before each key, so a PC drive changed under item 9
// shows at once in items 2 and 3.
void draw_menu(const Session &s)
{
    char pc = static_cast<char>('A' + s.pc_drive);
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

// Items 3, 6 and 7 all go to pc_to_spec, told apart only by its second argument. A '0' passes the
// menu's key list but has no case, so the menu is simply drawn again.
void run_command(Session &s, int key)
{
    switch (key) {
    case '1': cat_disk(s.vol); break;
    case '2': spec_to_pc(s); break;
    case '3': pc_to_spec(s, 1); break;
    case '4': spec_to_spec(s); break;
    case '5': pack(s); break;
    case '6': pc_to_spec(s, 2); break;
    case '7': pc_to_spec(s, 3); break;
    case '8': utils(s); break;
    case '9': options(s); break;
    default: break;
    }
}

} // namespace

// With PC drive 2, directory GAMES and name A.TXT, the result is C:\GAMES\A.TXT.
std::string shown_pc_name(const Session &s, const char *name)
{
    // A typed Linux path shows as one.
    const std::string linux_dir = pc_linux_directory();
    // The slash is added only when the directory does not end in one, so the root gives "/name"
    // and not "//name".
    if (!linux_dir.empty())
        return linux_dir + (linux_dir.back() == '/' ? "" : "/") + name;
    char directory[MAXDIR] = "";
    if (pc_getcurdir(0, directory) != 0)
        directory[0] = 0;
    return std::string(1, static_cast<char>('A' + s.pc_drive)) + ":\\" + directory + "\\" + name;
}

// True means the user has been told and has pressed a key, and the caller must give up its
// command.
bool refuse_msdos_disk(Volume &v)
{
    if (!v.msdos_disk_test())
        return false;
    cputs("\nThis is a MSDOS disk!\nPress any key to continue.");
    getch();
    return true;
}

void make_durable(Session &s)
{
    std::string error;
    if (!s.vol.bay().flush(error))
        errorpf("Image not saved: %.60s", error.c_str());
}

// The PC drive and the drive parameters found at the start are kept in locals and put back after
// the loop, which only X leaves.
int tarnwick(Session &s)
{
    const int origional_drive = pc_getdisk();
    // Every run starts from the settings' start values.
    s.vol.drive = 0;
    s.vol.geo = Geometry{};
    take_disk_geometry(s.vol);
    s.vol.forget_cache();
    s.pc_drive = 2;
    pc_setdisk(s.pc_drive);
    DriveParams POldDDPT = s.vol.bay().install_params(DDPTType);

    for (;;) {
        draw_menu(s);
        int key = menu_key("1234567890X", false);
        if (key == 'X')
            break;
        // Items 7, 8 and 9 start without this test.
        if (key >= '1' && key <= '6' && refuse_msdos_disk(s.vol))
            continue;
        try {
            run_command(s, key);
        } catch (const CommandCancelled &) {
            // Escape at a line prompt, a details screen or a sub-menu:
            // what the command did before it stays done, and the menu
            // comes back.
        }
        // This stands outside the try, so what a cancelled command had already written is flushed
        // too.
        make_durable(s);
    }

    pc_setdisk(origional_drive);
    s.vol.bay().install_params(POldDDPT);
    return 0;
}
