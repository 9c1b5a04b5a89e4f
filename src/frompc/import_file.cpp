// The import of one PC file onto the +D/DISCiPLE disk: its name, the scan
// of the target directory, the details dialog, the data (BASIC, code or
// opentype; raw, text or Astrum text), the directory entry; and get_number.
#include "frompc/frompc.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "catalogue/catalogue.h"
#include "frompc/basic_format.h"
#include "frompc/tokeniser.h"
#include "console/console.h"
#include "menus/prompts.h"
#include "menus/session.h"
#include "snapshot/snapshot.h"

namespace {

// Brings one PC file onto the disk volume held in the session. copy_pc_to_spec drives it: the
// directory scan fills the volume's map and picks an entry, the details are asked, the data
// streams through a ChainWriter, the lengths are patched into the first sector, and the directory
// entry is written last. That order matters, because an import stopped earlier leaves no entry for
// the new file. Snapshots branch off right after the scan. The data routines and the percentage
// display share the counters in import_file.
constexpr uint8_t CR = 0x0D;
constexpr uint8_t LF = 0x0A;
constexpr uint8_t TAB = 0x09;
constexpr uint16_t ASTRUM_START = 35000;

struct file_closer {
    void operator()(FILE *f) const { std::fclose(f); }
};
using source_file = std::unique_ptr<FILE, file_closer>;

// What the details dialog chooses.
struct import_details {
    uint8_t filetype = KIND_OPENTYPE;
    bool is_text = true;
    bool is_astrum = false;
    bool auto_run = false;
};

// Whether a PC name ends in this extension, letters compared in upper case.
bool has_extension(const char *name, const char *ext)
{
    // Only the name is put in upper case, so the extension must be passed in capitals, with its
    // dot.
    size_t len = std::strlen(name), ext_len = std::strlen(ext);
    if (len < ext_len)
        return false;
    for (size_t i = 0; i < ext_len; ++i)
        if (std::toupper(static_cast<unsigned char>(name[len - ext_len + i])) != ext[i])
            return false;
    return true;
}

// Walks the directory from its last entry to its first: offers entries of
// the same name for overwriting (erasing them at once), builds the map
// from the entries in use and chooses the lowest free entry (0: none).
// 0 when done, 1 when the user declined to overwrite, -1 to stop.
int target_scan(Volume &v, const char *name, unsigned &chosen)
{
    // The final backspace leaves the cursor on the percent sign, so three more backspaces reach
    // the start of the number.
    cputs("\n\n\nReading target disk information.    0%\b");
    chosen = 0;
    // Running downwards makes the last free entry stored in `chosen` the lowest one.
    for (int t = v.geo.dir_size - 1; t >= 0; --t) {
        for (int s = 10; s >= 1; --s) {
            if (v.load_sector(static_cast<uint8_t>(t), static_cast<uint8_t>(s)))
                return -1;
            // Sectors done out of ten per track, as a percentage: with 4 directory tracks, track 0
            // sector 1 shows 39 * 10 / 4 = 97.
            cprintf("\b\b\b%3d", ((v.geo.dir_size - t - 1) * 10 + 10 - s) * 10 / v.geo.dir_size);
            for (int half = 1; half >= 0; --half) {
                uint8_t *e = v.buffer + entry::SIZE * half;
                if (e[entry::TYPE]) {
                    char entry_name[entry::NAME_LEN + 1];
                    std::memcpy(entry_name, e + entry::NAME, entry::NAME_LEN);
                    entry_name[entry::NAME_LEN] = 0;
                    if (compare(name, entry_name)) {
                        int answer = errorp("File already exists. Overwrite (Y/N)?\n", 0);
                        // Any answer but N overwrites. Entries of this name erased earlier in the
                        // scan stay erased.
                        if (answer == 'N' || answer == 'n')
                            return 1;
                        // Clearing the type frees the entry: it drops into the free-entry case
                        // below, and its sectors stay out of the map.
                        e[entry::TYPE] = 0;
                        if (v.write_sector(static_cast<uint8_t>(t), static_cast<uint8_t>(s)))
                            return -1;
                    }
                }
                if (!e[entry::TYPE]) {
                    // Entries count from 1, which leaves 0 to mean none: track 0, sector 1 holds
                    // entries 1 and 2.
                    chosen = static_cast<unsigned>(t * ENTRIES_PER_TRACK + s * 2 - 1 + half);
                    continue;
                }
                for (int k = 0; k < MAP_BYTES; ++k) {
                    // A bit already set means that two entries claim the same sector, so the scan
                    // stops before anything is allocated from this map.
                    if (e[entry::MAP + k] & v.map[k]) {
                        cputs("\nFile information area is corrupt!\nPress any key.");
                        getch();
                        return -1;
                    }
                    v.map[k] |= e[entry::MAP + k];
                }
            }
        }
    }
    cputs("\b\b\b100\n");
    return 0;
}

// The details dialog, until X. A source above 65535 bytes stays opentype.
void details_dialog(const char *name, uint32_t size, import_details &d)
{
    for (;;) {
        clrscr();
        cprintf("Select details for '%s'.\n\n", name);
        cprintf("1) File is %s.\n", file_type(d.filetype));
        // Shows the effective setting, since BASIC and Astrum files are text whatever is_text
        // holds; the caller brings the flags into line afterwards.
        cprintf("2) File is %s.\n", d.is_text || d.filetype == KIND_BASIC || d.is_astrum ? "text" : "code");
        if (d.filetype != KIND_BASIC)
            cprintf("3) File is %sAstrum file.\n", d.is_astrum ? "" : "not ");
        if (d.filetype != KIND_OPENTYPE)
            cprintf("A) File is %sauto-run.\n",
                    d.auto_run && (d.filetype == KIND_BASIC || !d.is_astrum) ? "" : "not ");
        cputs("X) Continue.\n");
        switch (menu_key("123AX")) {
        case '1':
            d.filetype = d.filetype == KIND_OPENTYPE ? KIND_BASIC
                         : d.filetype == KIND_BASIC  ? KIND_CODE
                                                     : KIND_OPENTYPE;
            // The 16-bit length fields can't hold such a size, so key 1 has no effect on a large
            // file.
            if (size > 65535)
                d.filetype = KIND_OPENTYPE;
            break;
        case '2': d.is_text = !d.is_text; break;
        case '3':
            if (d.filetype != KIND_BASIC)
                d.is_astrum = !d.is_astrum;
            break;
        case 'A':
            if (d.filetype != KIND_OPENTYPE)
                d.auto_run = !d.auto_run;
            break;
        default: return;
        }
    }
}

int put_byte(import_file &f, uint8_t k)
{
    if (f.out->byte_to_spec(k))
        return 1;
    // Counts written data only. The file header goes straight to the stream and is left out of
    // file_length.
    ++f.file_length;
    return 0;
}

// The data of a code or opentype file up to the source's size: unchanged,
// as text (CR dropped, LF made CR) or as Astrum text (also the first two
// tabs of a line made spaces, runs of spaces folded, an empty line given a
// space, and an empty line at the end). 0, or -1 when a write failed.
int copy_data(import_file &f, bool is_text, bool is_astrum)
{
    // -1 equals no byte, so tests on the previous byte fail until something has been written.
    int last_char = -1; // the last byte written
    // Despite its name this counts the tabs met in the current line; at 2, tabs are kept and
    // spaces are no longer folded.
    int spaces = 0;
    // If the source ends early, the counter stays above zero and the caller reports the rest.
    while (f.counter) {
        int c = std::getc(f.source);
        if (c == EOF)
            break;
        --f.counter;
        uint8_t k = static_cast<uint8_t>(c);
        if (is_astrum) {
            // A semicolon before the first tab starts the kept part at once, so the spacing after
            // it survives.
            if (k == ';' && spaces == 0)
                spaces = 2;
            if (k == TAB) {
                if (spaces < 2)
                    k = ' ';
                // Counted before the folding test, so the second tab's space is always kept: two
                // tabs at the start of a line give two spaces.
                ++spaces;
            }
            if (k == LF)
                spaces = 0;
            if (k == ' ' && spaces < 2 && last_char == ' ')
                continue;
        }
        if (is_text) {
            if (k == CR)
                continue;
            // Dropped CRs don't touch last_char, so a CR here means an empty line: A, CR LF, CR
            // LF, B is written as A, CR, space, CR, B.
            if (k == LF && is_astrum && last_char == CR && put_byte(f, ' '))
                return -1;
            if (k == LF)
                k = CR;
        }
        if (put_byte(f, k))
            return -1;
        last_char = k;
    }
    // One CR makes the closing empty line; a last line without its own line end needs another CR
    // first.
    if (is_astrum && (put_byte(f, CR) || (last_char != CR && put_byte(f, CR))))
        return -1;
    return 0;
}

// The last sector: the rest of buffer zero (the link 0, 0), marked in both
// maps, written and counted. 0, or -1 when it could not be.
} // namespace

// Returns 0 to let the caller go on with the next matching file, also after a refusal, and -1 to
// end the whole run.
int copy_pc_to_spec(Session &ses, const ffblk &file)
{
    Volume &v = ses.vol;
    clrscr();
    char temp_dir[MAXDIR];
    pc_getcurdir(0, temp_dir);
    const char letter = static_cast<char>('A' + ses.pc_drive);
    source_file source(pc_fopen(file.ff_name, "rb"));
    if (!source) {
        cprintf("Can't open '%c:\\%s\\%s' to read.\nPress any key.", letter, temp_dir, file.ff_name);
        getch();
        return 0;
    }
    import_file f;
    // The scan only adds bits, so the map has to start empty for each file.
    std::memset(v.map, 0, MAP_BYTES);
    char name[entry::NAME_LEN + 1];
    // The directory name field has a fixed width and no terminator, hence the padding with spaces.
    std::memset(name, ' ', entry::NAME_LEN);
    name[entry::NAME_LEN] = 0;

    cprintf("Enter +D/Disciple name for '%c:\\%s\\%s' : ", letter, temp_dir, file.ff_name);
    char typed[entry::NAME_LEN + 1];
    instring(typed, entry::NAME_LEN);
    if (!typed[0])
        MS_to_MGT(file.ff_name, typed);
    std::memcpy(name, typed, std::min(std::strlen(typed), static_cast<size_t>(entry::NAME_LEN)));

    unsigned n;
    int scan = target_scan(v, name, n);
    if (scan)
        return scan < 0 ? -1 : 0;
    if (!n) {
        cputs("\nFile information area is full.\nPress any key");
        getch();
        return -1;
    }
    // Host names keep their case: .z80 and .sna are snapshots too.
    if (has_extension(file.ff_name, ".Z80") || has_extension(file.ff_name, ".SNA"))
        return Snap_to_spec(ses, file, n, name, source.release(), has_extension(file.ff_name, ".SNA") ? 1 : 0,
                            temp_dir);

    import_details d;
    details_dialog(name, file.ff_fsize, d);
    // copy_data turns line ends into CR only when is_text is set, and Astrum handling relies on
    // that.
    if (d.is_astrum || d.filetype == KIND_BASIC)
        d.is_text = true;
    if (d.filetype == KIND_OPENTYPE)
        d.auto_run = false;
    uint16_t start = 0, auto_run;
    if (d.filetype == KIND_CODE) {
        // Astrum code gets a fixed start address without a question, and never auto-runs.
        if (d.is_astrum) {
            start = ASTRUM_START;
            d.auto_run = false;
        } else {
            cputs("\n\nEnter start value for code : ");
            start = get_number();
        }
    }
    if (d.auto_run) {
        cputs("\n\nEnter auto-run value : ");
        auto_run = get_number();
    } else {
        auto_run = d.filetype == KIND_BASIC ? NO_AUTO_RUN : 0;
    }

    SectorAddr first;
    if (v.get_sec(first))
        return -1;
    const uint8_t first_track = first.track, first_sector = first.sector;
    ChainWriter out(v, first);
    // The callback refers to `f` and `f.out` points back at the writer, so both must stay in this
    // frame until the copy is over.
    out.on_sector = [&f] { cprintf("\b\b\b%3u", percent_done(f.tot_length, f.counter)); };
    f.out = &out;
    f.source = source.get();
    f.counter = f.tot_length = file.ff_fsize;
    bool case_sensitive = false;
    std::unique_ptr<basic_buffers> basic;
    // Has to come before the header is built, because it sets `start`, and before the progress
    // line, because it asks a question.
    if (d.filetype == KIND_BASIC && basic_prepare(f, case_sensitive, start, basic))
        return -1;

    clrscr();
    // The ten backspaces step over "% complete" and leave the cursor just after the number that
    // the callback rewrites.
    cprintf("Copying '%c:\\%s\\%s' to '%s' :   0%% complete\b\b\b\b\b\b\b\b\b\b", letter, temp_dir, file.ff_name,
            name);
    v.forget_cache();
    if (d.filetype != KIND_OPENTYPE) {
        // Both length fields go out as zero, because conversion changes the size; they are filled
        // in once the data is written.
        const uint8_t head[header::SIZE] = {static_cast<uint8_t>(d.filetype - 1), 0, 0,
                                            static_cast<uint8_t>(start), static_cast<uint8_t>(start >> 8), 0, 0,
                                            static_cast<uint8_t>(auto_run), static_cast<uint8_t>(auto_run >> 8)};
        for (uint8_t b : head)
            if (out.byte_to_spec(b))
                return -1;
    }
    if (d.filetype == KIND_BASIC) {
        int converted = basic_convert(f, std::move(basic), case_sensitive);
        if (converted != BASIC_CONVERTED)
            return converted;
    } else if (copy_data(f, d.is_text, d.is_astrum)) {
        return -1;
    }

    source.reset();
    if (out.finish_spec_file())
        return -1;
    cputs("\b\b\b100\n");
    if (d.filetype != KIND_OPENTYPE) {
        // A source within the limit can still grow past it, through hidden numbers in BASIC or
        // added bytes in Astrum text. Leaving here writes no directory entry.
        if (f.file_length > 65535) {
            cprintf("'%s' is bigger than 65535 bytes. Try copying it as opentype.\nPress any key.", name);
            getch();
            return 0;
        }
        if (v.load_sector(first_track, first_sector))
            return -1;
        put16(v.buffer + header::LENGTH, f.file_length);
        put16(v.buffer + header::PROG_LEN, d.filetype == KIND_BASIC ? f.file_length : 0);
        if (v.write_sector(first_track, first_sector))
            return -1;
    }
    // BASIC also arrives at zero: basic_prepare added one for the read that meets the end of the
    // file.
    if (f.counter) {
        cprintf("%i unacounted bytes in source file!\nPress any key.", static_cast<int16_t>(f.counter));
        getch();
        return 0;
    }

    // The sector is read again because the buffer has served others since the scan, and its second
    // entry must be kept.
    if (v.load_sector(entry_track(n), entry_sector(n)))
        return -1;
    uint8_t *e = v.buffer + entry_offset(n);
    e[entry::TYPE] = d.filetype;
    std::memcpy(e + entry::NAME, name, entry::NAME_LEN);
    set_entry_sectors(e, static_cast<unsigned>(out.sectors));
    e[entry::FIRST_TRACK] = first_track;
    e[entry::FIRST_SECTOR] = first_sector;
    std::memcpy(e + entry::MAP, out.file_map, MAP_BYTES);
    if (d.filetype == KIND_OPENTYPE) {
        // An opentype file may exceed 65535 bytes, so its length is stored by a separate routine
        // and the 16-bit fields are cleared.
        set_opentype_length(e, f.file_length);
        put16(e + entry::START, 0);
        put16(e + entry::PROG_LEN, 0);
        put16(e + entry::AUTO_RUN, 0);
    } else {
        e[entry::HEADER] = static_cast<uint8_t>(d.filetype - 1);
        put16(e + entry::LENGTH, f.file_length);
        put16(e + entry::START, start);
        // No variables are stored with the program, so its length equals that of all the data.
        put16(e + entry::PROG_LEN, d.filetype == KIND_BASIC ? f.file_length : 0);
        put16(e + entry::AUTO_RUN, auto_run);
    }
    return v.write_sector(entry_track(n), entry_sector(n)) ? -1 : 0;
}

// Reads a number from 0 to 65535 key by key, echoing only accepted keys. A leading # selects
// hexadecimal, and Enter alone gives 0.
uint16_t get_number()
{
    unsigned value = 0, base = 10;
    int typed = 0;
    for (;;) {
        int c = std::toupper(getch());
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
            // Division drops the last digit, 123 becoming 12. Removing the # divides zero, and the
            // empty input is decimal again.
            value /= base;
            if (!--typed)
                base = 10;
        } else {
            int digit = c >= '0' && c <= '9' ? c - '0' : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            // A digit that would pass 65535 is ignored: after 6553, a 5 is taken and a 6 is not.
            if (digit < 0 || value * base + static_cast<unsigned>(digit) > 65535)
                continue;
            value = value * base + static_cast<unsigned>(digit);
            putch(static_cast<char>(c));
            ++typed;
        }
    }
}
