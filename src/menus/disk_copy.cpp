// Main-menu item 4, "Copy +D/Disciple file(s) to another +D/Disciple
// disc.", with one drive: the chosen files packed into a temporary archive
// on the PC drive, the disk changed, the archive unpacked onto the new one.
#include <cerrno>

#include "menus/archive_menus.h"
#include "console/console.h"
#include "platform/pcdrive.h"
#include "menus/menu_interaction.h"
#include "menus/select_files.h"
#include "menus/session.h"

namespace {

// The temporary archive: deleted on every way out once it was made, also
// when the program ends at one of the key waits.
struct TempFile {
    char name[11] = "VORNXXXXXX";
    bool made = false;
    ~TempFile()
    {
        if (made)
            pc_remove(name);
    }
};

// The copy once files are chosen: each file is counted in `tally`, all
// of them as failed when the copy fails before it unpacks.
void copy_chosen(Session &s, ChosenFiles &chosen, CopyTally &tally)
{
    Volume &v = s.vol;
    tally.failed = static_cast<unsigned>(chosen.count);

    // Made and created at once in the current directory of the PC drive,
    // so no other program can take the name in between.
    TempFile temp;
    temp.made = pc_mkstemp(temp.name) == 0;
    if (!temp.made) {
        const char *why = reason(static_cast<unsigned>(errno));
        chosen.list.reset();
        cprintf("Cannot make temporary file on %c: (%s).\nPress any key.", 'A' + s.pc_drive, why);
        getch();
        return;
    }
    // The temporary file, made empty above, is the archive's to replace.
    int packed = pack_file(s, temp.name, chosen.list.get(), 0, chosen.count, 1, true);
    chosen.list.reset();
    if (packed != 0)
        return;

    cprintf("\n\nChange disk in %c: then press any key.", 'A' + v.drive);
    console().key_hint("F2: choose another image");
    getch();
    // Empties the sector cache as well: the disk has changed.
    if (refuse_msdos_disk(v))
        return;
    tally.failed = 0;
    unpack_file(s, temp.name, 1, &tally);
}

} // namespace

void spec_to_spec(Session &s) { copy_chosen_files(s, SELECT_DISK_COPY, copy_chosen); }
