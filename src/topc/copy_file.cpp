// One +D/DISCiPLE file to one PC file: questions, name, progress, checks.
#include <cerrno>
#include <cstring>

#include "console/console.h"
#include "platform/pcdrive.h"
#include "menus/prompts.h"
#include "menus/session.h"
#include "snapshot/snapshot.h"
#include "topc/convert.h"
#include "topc/topc.h"

namespace {

// The details menu of a code or opentype file; false when the user skips
// the file.
bool choose_details(const char *name, bool code, bool &is_text, bool &is_astrum)
{
    for (;;) {
        clrscr();
        cprintf("Select details for '%s'\n\n", name);
        cprintf("1) File is %s.\n", is_text ? "text" : "code");
        cprintf("2) File is %sAstrum file.\n", is_astrum ? "" : "not ");
        cputs("S) Skip this file.\nX) Continue.\n\n");
        switch (menu_key("12XS")) {
        case '1':
            is_text = !is_text;
            break;
        case '2':
            is_astrum = !is_astrum;
            if (code)
                is_text = is_astrum;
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
void snapshot_name(char *outfile, uint8_t snap_type)
{
    std::strcat(outfile, ".");
    std::strchr(outfile, '.')[1] = 0;
    std::strcat(outfile, snap_type ? "SNA" : "Z80");
}

// Ends a copy whose PC file could not be written (`out` is still open
// unless null): the incomplete file is deleted and the command stops.
int write_failed(char pc, FILE *out, int error, const char *temp_dir, const char *outfile)
{
    if (out)
        std::fclose(out);
    bool removed = pc_remove(outfile) == 0;
    cprintf("\nCannot write to '%c:\\%s\\%s': %s.\n%s\nPress any key.", pc, temp_dir, outfile,
            std::strerror(error ? error : EIO),
            removed ? "The incomplete file has been deleted." : "The incomplete file could not be deleted.");
    getch();
    return -1;
}

} // namespace

int cp_spec_to_pc(Session &ses, int offset, char *outfile)
{
    Volume &v = ses.vol;
    clrscr();
    const uint8_t *e = v.buffer + offset;
    uint8_t type = e[entry::TYPE] & KIND_MASK;
    char name[entry::NAME_LEN + 1];
    std::memcpy(name, e + entry::NAME, entry::NAME_LEN);
    name[entry::NAME_LEN] = 0;
    bool snapshot = type == KIND_SNAP48 || type == KIND_SNAP128;
    if (!snapshot && type != KIND_BASIC && type != KIND_CODE && type != KIND_OPENTYPE)
        return 0; // no PC form for this kind

    // Everything the copy needs from the entry, before buffer is reused.
    uint32_t length = type == KIND_OPENTYPE ? opentype_length(e) : get16(e + entry::LENGTH);
    uint16_t bas_len = get16(e + entry::PROG_LEN);
    uint8_t first_track = e[entry::FIRST_TRACK], first_sector = e[entry::FIRST_SECTOR];
    const unsigned sectors = entry_sectors(e);
    uint8_t map[MAP_BYTES];
    std::memcpy(map, e + entry::MAP, MAP_BYTES);

    uint8_t snap_type = 0;
    if (type == KIND_SNAP48) {
        clrscr();
        cprintf("Convert '%s' to :\n1) .Z80 file.\n2) .SNA file.\n", name);
        snap_type = menu_key("12") == '2';
    }
    if (type == KIND_SNAP128) {
        clrscr();
        cprintf("Converting '%s' to .Z80 file.\n\n", name);
    }
    if (snapshot)
        snapshot_name(outfile, snap_type);

    bool is_text = type == KIND_OPENTYPE, is_astrum = false;
    if ((type == KIND_CODE || type == KIND_OPENTYPE) && !choose_details(name, type == KIND_CODE, is_text, is_astrum))
        return 0;

    // A BASIC file's program alone is listed; the figure counts its
    // variables too. A program length beyond the total (a damaged entry)
    // counts as the total, so that the figure stays within 0-100.
    const uint32_t to_read = type == KIND_BASIC ? bas_len : length;
    ChainReader in(v, sectors, map, to_read, length > to_read ? length : to_read);
    in.on_progress = [](unsigned percent) { cprintf("\b\b\b%3u", percent); };

    char temp_dir[MAXDIR];
    if (pc_getcurdir(0, temp_dir) != 0)
        temp_dir[0] = 0;
    char pc = static_cast<char>('A' + ses.pc_drive);
    if (pc_exists(outfile)) {
        char question[160];
        std::snprintf(question, sizeof question, "'%c:\\%s\\%s' already exists. Overwrite (Y/N)?\n", pc, temp_dir,
                      outfile);
        if ((errorp(question, 0) | 0x20) == 'n')
            return 0;
    }
    FILE *out = pc_fopen(outfile, "wb");
    if (!out) {
        cprintf("Cannot open output to '%c:\\%s\\%s'!\nPress any key.", pc, temp_dir, outfile);
        getch();
        return -1;
    }
    cprintf("Copying '%s' to '%c:\\%s\\%s' :   0%% complete\b\b\b\b\b\b\b\b\b\b", name, pc, temp_dir, outfile);

    if (snapshot) {
        // An unfinished snapshot export leaves no PC file behind.
        int result = snapshot_to_pc(v, out, offset, snap_type);
        if (result == SNAPSHOT_WRITE_FAILED)
            return write_failed(pc, out, errno, temp_dir, outfile);
        if (result != 1) {
            std::fclose(out);
            pc_remove(outfile);
            return result == 0 ? 0 : -1;
        }
    } else {
        // A read error keeps what was written so far.
        if (in.start({first_track, first_sector}, type == KIND_OPENTYPE ? 0 : header::SIZE)) {
            std::fclose(out);
            return -1;
        }
        int result = type == KIND_BASIC ? list_basic(out, in) : copy_code(out, in, is_text, is_astrum);
        if (result == CONVERT_WRITE_FAILED)
            return write_failed(pc, out, errno, temp_dir, outfile);
        if (result == CONVERT_STOP) {
            std::fclose(out);
            return -1;
        }
    }
    if (std::fflush(out) != 0 || std::ferror(out))
        return write_failed(pc, out, errno, temp_dir, outfile);

    cputs("\b\b\b100");
    if (std::fclose(out) != 0)
        return write_failed(pc, nullptr, errno, temp_dir, outfile);
    putch('\n');
    return 0;
}
