// The snapshot copies' lines as the menus print them.
#include "menus/snapshot_lines.h"

#include "console/console.h"
#include "menus/menu_interaction.h"

SnapshotImportLines snapshot_import_lines(char drive_letter, const std::string &dir, const std::string &pc_name)
{
    SnapshotImportLines lines;
    lines.reading = [] { cputs("\nReading register data.\n"); };
    lines.copying = [drive_letter, dir, pc_name](bool is_128) {
        cprintf("Copying '%c:\\%s\\%s' to %sK Snap shot :   0%% complete\b\b\b\b\b\b\b\b\b\b", drive_letter, dir.c_str(),
                pc_name.c_str(), is_128 ? "128" : "48");
    };
    lines.figure = progress_figure;
    lines.written = [] { cputs("\b\b\b100\n"); };
    return lines;
}
