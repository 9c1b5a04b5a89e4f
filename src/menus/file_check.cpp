// Utilities item 4: the integrity check of chosen files, each finding told as it is made,
// paged a screen at a time, with a count of the files found damaged.
#include "menus/utils.h"

#include "menus/prompts.h"
#include "menus/select_files.h"
#include "ops/check.h"
#include "console/console.h"

namespace {

void tell(const CheckFinding &f)
{
    switch (f.what) {
    case Finding::TypeMismatch: cputs("File type and file byte in file data area don't match!\n"); break;
    case Finding::SharingScan: cputs("Verifying file sector Integrity:\n"); break;
    case Finding::SharesSectors: cprintf("File shares sectors with '%s'!\n", f.name.c_str()); break;
    case Finding::SectorsIntact: cputs("File sectors are intact.\n"); break;
    case Finding::ChainMissing: cputs("File sector chain is missing sectors.\n"); break;
    case Finding::ChainBadTrack: cprintf("Impossible track number (%u) in sector chain.\n", f.value); break;
    case Finding::ChainBadSector: cprintf("Impossible sector number (%u) in sector chain.\n", f.value); break;
    case Finding::ChainNotInMap: cputs("Sector in chain that does not occur in FAT.\n"); break;
    case Finding::ChainTooLong: cputs("More sectors in chain than indicated in file header.\n"); break;
    case Finding::MapNotCovered: cputs("File FAT does not match sector chain.\n"); break;
    case Finding::ChainIntact: cputs("File sector chain is intact and matches FAT.\n"); break;
    case Finding::HeaderMismatch: cputs("File header data does not match first 9 bytes of file.\n"); break;
    // The utilities' check makes the four checks alone.
    case Finding::FileHeaderDisagrees:
    case Finding::LengthPastChain:
    case Finding::LinePastProgram:
    case Finding::ListingLineNumber: break;
    }
}

} // namespace

void file_check(Volume &v)
{
    clrscr();
    ChosenFiles chosen = choose_files(v, SELECT_ERASE);
    if (chosen.count == 0)
        return;
    LinePager pager;
    int damaged = 0;
    DiskCheck disk(v);
    for (int i = 0; i < chosen.count; ++i) {
        const file_info &file = chosen.list[i];
        cprintf("Checking '%s'....\n", file.filename);
        pager.line_shown();
        CheckResult r = disk.check(file.filenumber, [&](const CheckFinding &f) {
            tell(f);
            pager.line_shown();
        });
        // A failed read has been told; the command ends with it.
        if (r.error)
            return;
        if (r.intact()) {
            cputs("File intact.\n");
            pager.line_shown();
        } else {
            ++damaged;
        }
    }
    chosen.list.reset();
    // The summary and the closing lines are seen together.
    pager.make_room(3);
    cprintf("%d file(s) checked, %d damaged.\n", chosen.count, damaged);
    cputs("All done.\nPress any key.\n");
    getch();
}
