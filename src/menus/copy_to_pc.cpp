// Main-menu item 2 and the dialogue of one file's copy to the PC.
#include "menus/copy_to_pc.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "console/console.h"
#include "core/directory.h"
#include "formats/names.h"
#include "menus/menu_interaction.h"
#include "menus/prompts.h"
#include "menus/select_files.h"
#include "menus/session.h"
#include "ops/copy_file_to_pc.h"
#include "ops/plain_text.h"
#include "ops/select.h"
#include "platform/pcdrive.h"

namespace {

constexpr int NAME_MAX_LEN = 120;

// The details menu of a code or opentype file; false when the user skips
// the file.
bool choose_details(const char *name, bool code, CodeForm &form)
{
    for (;;) {
        clrscr();
        cprintf("Select details for '%s'\n\n", name);
        cprintf("1) File is %s.\n", form.text ? "text" : "code");
        cprintf("2) File is %sAstrum file.\n", form.astrum ? "" : "not ");
        cputs("S) Skip this file.\nX) Continue.\n\n");
        switch (menu_key("12XS")) {
        case '1':
            form.text = !form.text;
            break;
        case '2':
            form.astrum = !form.astrum;
            if (code)
                form.text = form.astrum;
            break;
        case 'S':
            return false;
        default:
            return true;
        }
    }
}

// A snapshot's PC name: whatever followed the first dot gives way to the
// extension of the chosen form.
void snapshot_name(char *outfile, PcForm form)
{
    std::strcat(outfile, ".");
    std::strchr(outfile, '.')[1] = 0;
    std::strcat(outfile, form_extension(form) + 1);
}

// The chosen files in turn, until one stops the command.
void copy_chosen(Session &s, ChosenFiles &chosen, CopyTally &tally)
{
    Volume &v = s.vol;
    for (int i = 0; i < chosen.count; ++i) {
        const file_info &f = chosen.list[i];
        FileEntry e;
        if (stat_file(v, f.filenumber, e)) {
            ++tally.failed;
            return;
        }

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
            ++tally.failed;
            return;
        }

        // The drive of a typed name has no effect: PC files go to the PC
        // drive, into the typed directory for this one file.
        int result;
        {
            TypedPcPath typed(text, s.pc_drive);
            if (typed.directory_error()) {
                clrscr();
                v.ui().problem(
                    {Problem::CannotOpenOutput, typed.shown(), static_cast<unsigned>(typed.directory_error())});
                ++tally.failed;
                return;
            }
            char outfile[OUTFILE_SIZE];
            std::strcpy(outfile, typed.name);
            v.forget_cache();
            result = cp_spec_to_pc(s, e, outfile, &tally);
        }
        if (result == -1)
            return;
    }
}

} // namespace

void spec_to_pc(Session &s) { copy_chosen_files(s, SELECT_TO_PC, copy_chosen); }

int cp_spec_to_pc(Session &ses, const FileEntry &file, char *outfile, CopyTally *tally)
{
    Volume &v = ses.vol;
    clrscr();
    const uint8_t type = file.view().kind();
    const std::string name = file.name();
    if (!has_pc_form(type)) {
        count_file(tally, &CopyTally::skipped);
        return 0;
    }

    ToPc to;
    to.form.form = type == KIND_BASIC ? PcForm::Listing : type == KIND_SNAP48 || type == KIND_SNAP128 ? PcForm::Z80 : PcForm::Raw;
    if (type == KIND_SNAP48) {
        clrscr();
        cprintf("Convert '%s' to :\n1) .Z80 file.\n2) .SNA file.\n", name.c_str());
        if (menu_key("12") == '2')
            to.form.form = PcForm::Sna;
    }
    if (type == KIND_SNAP128) {
        clrscr();
        cprintf("Converting '%s' to .Z80 file.\n\n", name.c_str());
    }
    if (type == KIND_SNAP48 || type == KIND_SNAP128)
        snapshot_name(outfile, to.form.form);

    // Plain text is offered as text, anything else as code: the default
    // answers copy a file unchanged unless it is text.
    to.form.code.text = type == KIND_OPENTYPE && stored_file_is_plain_text(v, file);
    if ((type == KIND_CODE || type == KIND_OPENTYPE) && !choose_details(name.c_str(), type == KIND_CODE, to.form.code)) {
        count_file(tally, &CopyTally::skipped);
        return 0;
    }

    to.shown = shown_pc_name(ses, outfile);
    const PcLookup found = pc_look_up(outfile);
    if (found.exists) {
        std::string question = "'" + to.shown + "' already exists. Overwrite (Y/N)?\n";
        if ((errorp(question.c_str(), 0) | 0x20) == 'n') {
            count_file(tally, &CopyTally::skipped);
            return 0;
        }
    }
    to.outfile = found.host;
    to.absent = found.absent;
    // Only a file the user was asked about is replaced: one that another
    // program makes under the name meanwhile stays, and the copy fails.
    to.replace = found.exists;

    ToPcProgress progress;
    progress.opened = [&] {
        cprintf("Copying '%s' to '%s' :   0%% complete\b\b\b\b\b\b\b\b\b\b", name.c_str(), to.shown.c_str());
    };
    progress.figure = progress_figure;
    ToPcResult result = copy_file_to_pc(v, file, to, progress);
    count_file(tally, result == ToPcResult::Copied ? &CopyTally::copied : &CopyTally::failed);
    if (result == ToPcResult::Copied)
        putch('\n');
    return result == ToPcResult::Stop ? -1 : 0;
}
