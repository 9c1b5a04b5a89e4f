// Main-menu items 3, 6 and 7, and the dialogue of one PC file's copy.
#include "menus/copy_from_pc.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "formats/basic.h"
#include "formats/kinds.h"
#include "formats/names.h"
#include "formats/screen_png.h"
#include "menus/archive_menus.h"
#include "menus/menu_interaction.h"
#include "menus/prompts.h"
#include "menus/session.h"
#include "menus/snapshot_lines.h"
#include "ops/plain_text.h"
#include "ops/store_pc_file.h"
#include "platform/diskette.h"
#include "platform/pc_source.h"

namespace {

constexpr uint16_t ASTRUM_START = 35000;


// What the details dialog chooses.
struct import_details {
    uint8_t filetype = KIND_OPENTYPE;
    bool is_text = true;
    bool is_astrum = false;
    bool auto_run = false;
    // A .scr of a screen's length: SCREEN$ is offered among the types.
    bool screen_offered = false;
    // Code at the screen's address, as SAVE SCREEN$ makes it.
    bool screen = false;
};

// The details dialog, until X (true) or S, which skips the file (false). A
// source above 65535 bytes stays opentype.
bool details_dialog(const char *name, uint32_t size, import_details &d)
{
    for (;;) {
        clrscr();
        cprintf("Select details for '%s'.\n\n", name);
        if (d.screen) {
            cputs("1) File is SCREEN$ (code at 16384).\n");
        } else {
            cprintf("1) File is %s.\n", file_type(d.filetype));
            cprintf("2) File is %s.\n", d.is_text || d.filetype == KIND_BASIC || d.is_astrum ? "text" : "code");
        }
        if (d.filetype != KIND_BASIC && !d.screen)
            cprintf("3) File is %sAstrum file.\n", d.is_astrum ? "" : "not ");
        if (d.filetype != KIND_OPENTYPE && !d.screen)
            cprintf("A) File is %sauto-run.\n",
                    d.auto_run && (d.filetype == KIND_BASIC || !d.is_astrum) ? "" : "not ");
        cputs("S) Skip this file.\nX) Continue.\n");
        switch (menu_key("123ASX")) {
        case '1':
            // SCREEN$ comes after code, where it is offered.
            if (d.filetype == KIND_CODE && d.screen_offered && !d.screen) {
                d.screen = true;
                break;
            }
            d.screen = false;
            d.filetype = d.filetype == KIND_OPENTYPE ? KIND_BASIC
                         : d.filetype == KIND_BASIC  ? KIND_CODE
                                                     : KIND_OPENTYPE;
            if (size > 65535)
                d.filetype = KIND_OPENTYPE;
            break;
        case '2':
            if (!d.screen)
                d.is_text = !d.is_text;
            break;
        case '3':
            if (d.filetype != KIND_BASIC && !d.screen)
                d.is_astrum = !d.is_astrum;
            break;
        case 'A':
            if (d.filetype != KIND_OPENTYPE && !d.screen)
                d.auto_run = !d.auto_run;
            break;
        case 'S': return false;
        default: return true;
        }
    }
}

// After the dialog: what the copy is to make, with the start and the
// auto-run value asked for where they are needed.
ImportDetails settle(const char *name, import_details d)
{
    if (d.screen) {
        d.is_text = d.is_astrum = d.auto_run = false;
    }
    if (d.is_astrum || d.filetype == KIND_BASIC)
        d.is_text = true;
    if (d.filetype == KIND_OPENTYPE)
        d.auto_run = false;
    ImportDetails out;
    std::memcpy(out.name, name, sizeof out.name);
    out.type = d.filetype;
    out.form = {d.is_text, d.is_astrum};
    if (d.filetype == KIND_CODE) {
        if (d.screen) {
            out.start = screen::ADDRESS;
        } else if (d.is_astrum) {
            out.start = ASTRUM_START;
            d.auto_run = false;
        } else {
            cputs("\n\nEnter start value for code : ");
            out.start = get_number();
        }
    }
    if (d.auto_run) {
        cputs("\n\nEnter auto-run value : ");
        out.auto_run = get_number();
    } else {
        out.auto_run = d.filetype == KIND_BASIC ? NO_AUTO_RUN : 0;
    }
    return out;
}

// A tape: each of its files onto the disk under its tape name, one
// "Copying" line each (the tape by its shown name), and then how many
// blocks were passed over. Each file of the tape is counted in `tally`.
int copy_tape_to_spec(Session &ses, FILE *source, const std::string &shown, const char *pc_name, PcKind tape,
                      CopyTally *tally)
{
    StorePlan plan;
    plan.kind = tape;
    plan.tape_name = pc_name;
    plan.tape_name.erase(std::min(plan.tape_name.size(), plan.tape_name.rfind('.')));
    TapeImportSteps &steps = plan.tape;
    steps.copying = [&](const std::string &name) {
        cprintf("Copying '%s' to '%s' :   0%% complete\b\b\b\b\b\b\b\b\b\b", shown.c_str(), name.c_str());
    };
    steps.figure = progress_figure;
    steps.written = [] { cputs("\b\b\b100\n"); };
    const StoredPcFile stored = store_pc_file(ses.vol, source, 0, nullptr, plan);
    const TapeImported &done = stored.tape;
    if (stored.unread && tally)
        ++tally->failed;
    if (tally) {
        tally->copied += done.stored;
        tally->skipped += done.declined;
        tally->failed += done.not_stored + (done.failed ? 1 : 0);
    }
    if (done.failed)
        return -1;
    if (done.skipped) {
        cprintf("%u block(s) a ROM loader cannot read skipped.\nPress any key.", done.skipped);
        getch();
    }
    return 0;
}

// The images in A: and B:, which a search never offers: a copy of a disk
// onto itself would fill it with itself. Each is known by its identity on
// the host (so under any of its names), looked up again only when the
// drive holds another disk (after F2).
class DriveImages {
public:
    explicit DriveImages(Session &session) : s(session) {}
    bool hold(const ffblk &match)
    {
        for (int drive = 0; drive < 2; ++drive) {
            const Diskette *disk = s.vol.bay().disk_in(drive);
            Known &k = known[drive];
            if (disk != k.disk || (disk && disk->name() != k.name)) {
                k = Known{disk, disk ? disk->name() : "", false, {}};
                k.found = disk && ::stat(k.name.c_str(), &k.st) == 0;
            }
            if (k.found && k.st.st_dev == match.ff_dev && k.st.st_ino == match.ff_ino)
                return true;
        }
        return false;
    }

private:
    struct Known {
        const Diskette *disk = nullptr;
        std::string name;
        bool found = false;
        struct stat st;
    };
    Session &s;
    Known known[2];
};

} // namespace

void pc_to_spec(Session &s, uint8_t function)
{
    static const char *const prompts[] = {
        "Enter file(s) to be copied to +D/Disciple disk :",
        "Enter file(s) to be unpacked :",
        "Enter packed file(s) to be viewed :",
    };
    int16_t line_count = 0;
    bool copied = false;
    clrscr();
    char typed[81];
    do {
        cputs(prompts[function - 1]);
        instring(typed, 80);
    } while (!typed[0]);
    cputs("\n");

    // The search always runs on the PC drive, whatever drive was typed;
    // the current directory is the PC drive's own again afterwards.
    CopyTally tally;
    bool stopped = false;
    {
        TypedPcPath pattern(typed, s.pc_drive);
        ffblk match;
        DriveImages images(s);
        // A directory that is not there holds no matches.
        for (int done = pattern.directory_error() != 0 || pc_findfirst(pattern.name, &match); !done;
             done = pc_findnext(&match)) {
            if (images.hold(match))
                continue;
            if (function == 3 && !copied)
                clrscr();
            copied = true;
            int result = function == 1   ? copy_pc_to_spec(s, match, &tally)
                         : function == 2 ? unpack_file(s, match.ff_name, 0, &tally)
                                         : view_file(s, match.ff_name, &line_count);
            if (result) {
                stopped = true;
                break;
            }
        }
    }
    // Copying and unpacking end with what became of the files, also when
    // a file stopped them.
    if (copied && function != 3)
        tell_tally(tally);
    if (stopped)
        return;

    if (!copied) {
        cprintf("No matches to '%s' found.\nPress any key.", typed);
        getch();
        return;
    }
    if (function == 3) {
        if (line_count > 22) {
            cputs("Press any key to scroll.\r");
            getch();
        }
        cputs("\nPress any key to continue.");
        getch();
    }
}

namespace {

// copy_pc_to_spec, with what became of the file in `counted` (nullptr for
// a tape, whose files are counted in `tally` one by one).
int copy_one(Session &ses, const ffblk &file, CopyTally *tally, unsigned CopyTally::*&counted)
{
    counted = &CopyTally::failed;
    Volume &v = ses.vol;
    clrscr();
    const std::string shown = shown_pc_name(ses, file.ff_name);
    PcSource source(pc_fopen_match(file), file.ff_fsize);
    if (!source) {
        cprintf("Can't open '%s' to read: %s.\nPress any key.", shown.c_str(), reason(static_cast<unsigned>(errno)));
        getch();
        return 0;
    }
    // A tape names its own files.
    const PcKind kind = identify(file.ff_name, file.ff_fsize);
    if (is_tape(kind)) {
        counted = nullptr;
        return copy_tape_to_spec(ses, source.get(), shown, file.ff_name, kind, tally);
    }
    char name[entry::NAME_LEN + 1];
    std::memset(name, ' ', entry::NAME_LEN);
    name[entry::NAME_LEN] = 0;

    cprintf("Enter +D/Disciple name for '%s' : ", shown.c_str());
    char typed[entry::NAME_LEN + 1];
    instring(typed, entry::NAME_LEN);
    if (!typed[0])
        MS_to_MGT(file.ff_name, typed);
    std::memcpy(name, typed, std::min(std::strlen(typed), static_cast<size_t>(entry::NAME_LEN)));

    cputs("\n\n\nReading target disk information.    0%\b");
    Target target;
    ScanResult scan = target_scan(v, name, target, progress_figure);
    if (scan != ScanResult::Done) {
        if (scan == ScanResult::Declined)
            counted = &CopyTally::skipped;
        return scan == ScanResult::Failed ? -1 : 0;
    }
    cputs("\b\b\b100\n");
    if (!target.entry) {
        cputs("\nFile information area is full.\nPress any key");
        getch();
        return -1;
    }
    // Host names keep their case: .z80 and .sna are snapshots too. A
    // snapshot goes into a free entry when there is one, so that the files
    // it replaces stay whole until it is complete.
    StorePlan plan;
    plan.kind = kind;
    plan.target = target;
    if (is_snapshot(kind)) {
        plan.snapshot = snapshot_import_lines(shown);
        const StoreResult result = store_pc_file(v, source.get(), file.ff_fsize, name, plan).result;
        if (result == StoreResult::Stored)
            counted = &CopyTally::copied;
        return result == StoreResult::Failed ? -1 : 0;
    }

    // Plain text is offered as text, anything else as code: the default
    // answers store a file unchanged unless it is text. A .bas is offered
    // as BASIC by its name (within the dialog's 65535 bytes), and a .scr
    // of a screen's length as a SCREEN$.
    import_details chosen;
    chosen.is_text = pc_file_is_plain_text(source);
    if (kind == PcKind::BasicText && file.ff_fsize <= 65535)
        chosen.filetype = KIND_BASIC;
    if (kind == PcKind::Screen) {
        chosen.filetype = KIND_CODE;
        chosen.is_text = false;
        chosen.screen_offered = chosen.screen = true;
    }
    if (!details_dialog(name, file.ff_fsize, chosen)) {
        counted = &CopyTally::skipped;
        return 0;
    }
    plan.details = settle(name, chosen);
    ImportSteps &steps = plan.steps;
    steps.case_question = [] {
        cputs("\nCase sensitive for BASIC commands (Y/N)?\n");
        return menu_key("YN") == 'Y';
    };
    steps.copying = [&] {
        clrscr();
        cprintf("Copying '%s' to '%s' :   0%% complete\b\b\b\b\b\b\b\b\b\b", shown.c_str(), name);
    };
    steps.figure = progress_figure;
    steps.written = [] { cputs("\b\b\b100\n"); };
    const StoreResult stored = store_pc_file(v, source.get(), file.ff_fsize, name, plan).result;
    if (stored == StoreResult::Stored)
        counted = &CopyTally::copied;
    return stored == StoreResult::Failed ? -1 : 0;
}

} // namespace

int copy_pc_to_spec(Session &ses, const ffblk &file, CopyTally *tally)
{
    unsigned CopyTally::*counted;
    const int result = copy_one(ses, file, tally, counted);
    if (counted)
        count_file(tally, counted);
    return result;
}

uint16_t get_number()
{
    constexpr int CR = 0x0D;
    unsigned value = 0, base = 10;
    int typed = 0;
    KeyHelp help("0-9     digits of a number up to 65535\n"
                 "#       first: the digits that follow are hexadecimal\n"
                 "Enter   takes the number\n"
                 "Escape  leaves the command\n");
    for (;;) {
        // Escape ends the command, as at every line prompt.
        const uint16_t key = get_key();
        if (key == KEY_CODE_ESCAPE)
            throw CommandCancelled{};
        int c = std::toupper(key & 0xFF);
        if (c == '#' && !typed) {
            putch('#');
            ++typed;
            base = 16;
        } else if (c == CR) {
            return static_cast<uint16_t>(value);
        } else if (c == '\b') {
            if (!typed)
                continue;
            cputs("\b \b");
            value /= base;
            if (!--typed)
                base = 10;
        } else {
            int digit = c >= '0' && c <= '9' ? c - '0' : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0 || value * base + static_cast<unsigned>(digit) > 65535)
                continue;
            value = value * base + static_cast<unsigned>(digit);
            putch(static_cast<char>(c));
            ++typed;
        }
    }
}
