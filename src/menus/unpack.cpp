// Main-menu item 6, "Unpack packed +D/Disciple file(s).", for one archive:
// the scan of the target disk and the progress line of each file (also
// the disk copy's, which unpacks its temporary archive).
#include "menus/archive_menus.h"
#include "menus/menu_interaction.h"
#include "ops/unpack.h"
#include "console/console.h"
#include "menus/session.h"

int unpack_file(Session &s, const char *source_name, int function, CopyTally *tally)
{
    unsigned put = 0, refused = 0;
    clrscr();
    UnpackProgress progress;
    progress.scan.started = [] { cputs("Scanning target disk.   0% complete.\b\b\b\b\b\b\b\b\b\b\b\b\b\b"); };
    progress.scan.sector = [](unsigned percent) { cprintf("%3u\b\b\b", percent); };
    progress.scan.done = [] { clrscr(); };
    progress.save.started = [&](const std::string &name) {
        if (function == 0)
            cprintf("Unpacking '%s' from %s :   0%%\b", name.c_str(), source_name);
        else
            cprintf("Saving '%s' :   0%%\b", name.c_str());
    };
    progress.save.sector_written = progress_figure;
    progress.save.done = [&] {
        cputs("\b\b\b100\n");
        ++put;
    };
    progress.refused = [&] { ++refused; };
    const UnpackResult result =
        unpack_file(s.vol, pc_archive(s, source_name), progress, function == 0 ? Headers::Checked : Headers::Copied);
    if (tally) {
        tally->copied += put;
        tally->failed += refused;
        if (result == UnpackResult::Declined)
            ++tally->skipped;
        else if (result != UnpackResult::Done && result != UnpackResult::Refused)
            ++tally->failed;
    }
    return result == UnpackResult::Done || result == UnpackResult::NotArchive ? 0 : 1;
}
