// The snapshot copies' lines as the menus print them.
#include "menus/snapshot_lines.h"

#include "console/console.h"
#include "menus/menu_interaction.h"

SnapshotImportLines snapshot_import_lines(const std::string &shown)
{
    SnapshotImportLines lines;
    lines.reading = [] { cputs("\nReading register data.\n"); };
    // `shown` is captured by copy, because the reference it came from may be gone when the copy
    // calls this.
    lines.copying = [shown](bool is_128) {
        // Ten backspaces leave the cursor behind the figure for progress_figure.
        cprintf("Copying '%s' to %sK Snap shot :   0%% complete\b\b\b\b\b\b\b\b\b\b", shown.c_str(),
                is_128 ? "128" : "48");
    };
    lines.figure = progress_figure;
    lines.written = [] { cputs("\b\b\b100\n"); };
    return lines;
}
