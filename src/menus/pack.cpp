// Main-menu item 5, "Pack +D/Disciple file(s).": the files chosen, the
// archive's name and the overwrite question, and the progress lines of
// packing.
#include <cerrno>
#include <cstdio>
#include <vector>

#include "menus/archive_menus.h"
#include "menus/menu_interaction.h"
#include "ops/pack.h"
#include "console/console.h"
#include "platform/pcdrive.h"
#include "menus/prompts.h"
#include "menus/select_files.h"
#include "menus/session.h"

namespace {

constexpr int NAME_MAX_LEN = 80;

} // namespace

PcArchive pc_archive(const Session &s, const char *name) { return {pc_host_path(name), shown_pc_name(s, name)}; }

int pack_file(Session &s, const char *filename, const file_info *data, uint8_t compression, int data_len, uint8_t function,
              bool replace)
{
    std::vector<unsigned> entries;
    for (int i = 0; i < data_len; ++i)
        entries.push_back(data[i].filenumber);
    PackProgress progress;
    progress.file_started = [&](size_t i) {
        if (function == 0)
            cprintf("Packing '%10s' into %s :   0%%\b", data[i].filename, filename);
        else
            cprintf("Reading '%10s' :   0%%\b", data[i].filename);
    };
    progress.sector_read = progress_figure;
    progress.file_done = [] { cputs("\b\b\b100\n"); };
    return static_cast<int>(pack_file(s.vol, pc_archive(s, filename), entries, compression, replace, progress));
}

void pack(Session &s)
{
    const ChosenFiles chosen = choose_files(s.vol, SELECT_PACK);
    if (chosen.count == 0)
        return;

    char text[NAME_MAX_LEN + 1];
    do {
        cputs("Enter filename to pack +D/Disciple files into :");
        instring(text, NAME_MAX_LEN);
    } while (text[0] == 0);
    cputs("\n");

    // The drive of a typed name has no effect: the archive goes to the PC
    // drive, into the typed directory.
    TypedPcPath typed(text, s.pc_drive);
    if (typed.directory_error()) {
        s.vol.ui().problem({Problem::ArchiveCantOpen, typed.shown(), static_cast<unsigned>(typed.directory_error())});
        return;
    }
    const char *filename = typed.name;

    bool go_on = true, asked = false;
    if (FILE *old = pc_fopen(filename, "rb")) {
        std::fclose(old);
        char question[NAME_MAX + 40];
        std::snprintf(question, sizeof question, "%s already exists. Overwrite (Y/N)?\n", filename);
        go_on = (errorp(question, 0) | 0x20) == 'y';
        asked = true;
    }
    // An archive that fails is never put under its name: the old file, if
    // any, stays as it was. Only a file the user was asked about is
    // replaced.
    bool packed = false;
    if (go_on)
        packed = pack_file(s, filename, chosen.list.get(), PLAIN, chosen.count, 0, asked) ==
                 static_cast<int>(PackResult::Done);
    tell_done(packed ? static_cast<unsigned>(chosen.count) : 0u, "packed");
}
