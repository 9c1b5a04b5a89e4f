// Main-menu item 5 and the writing of an archive from chosen files.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "archive/archive.h"
#include "archive/archive_format.h"
#include "platform/console.h"
#include "platform/pcdrive.h"
#include "menus/prompts.h"
#include "menus/session.h"

namespace {

constexpr int NAME_MAX_LEN = 80;

// The archive being written, with what its messages name; closed on
// every way out.
struct Archive {
    char pc;
    FILE *out;
    const char *filename;
    const char *directory;
    ~Archive()
    {
        if (out)
            std::fclose(out);
    }
};

// A full or failing PC drive must not pass for a complete archive.
void report_write_error(const Archive &a)
{
    cprintf("Can't write '%c:\\%s\\%s'.\nPress any key.", a.pc, a.directory, a.filename);
    getch();
}

// Writes n bytes; false after the report.
bool put(Archive &a, const void *bytes, size_t n)
{
    if (std::fwrite(bytes, 1, n, a.out) == n)
        return true;
    report_write_error(a);
    return false;
}

// Closes the archive and returns `result`, or 1 when the close fails
// after everything else went well (reported).
int finish(Archive &a, int result)
{
    bool closed = std::fclose(a.out) == 0;
    a.out = nullptr;
    if (result == 0 && !closed) {
        report_write_error(a);
        return 1;
    }
    return result;
}

// One file record: the entry's own bytes, its chain in blocks of up to 32
// sectors, the end mark. 0 done, -1 the chain ends early, 1 other failures
// (all reported).
int pack_record(Volume &v, Archive &a, const file_info &f, uint8_t *blocks, uint8_t function)
{
    if (function == 0)
        cprintf("Packing '%10s' into %s :   0%%\b", f.filename, a.filename);
    else
        cprintf("Reading '%10s' :   0%%\b", f.filename);
    if (v.load_sector(entry_track(f.filenumber), entry_sector(f.filenumber)))
        return 1;
    const uint8_t *e = v.buffer + entry_offset(f.filenumber);
    uint8_t head[record::SIZE];
    std::memcpy(head, e, record::HEAD_LEN);
    std::memcpy(head + record::AREA, e + entry::AREA, entry::AREA_LEN);
    if (!put(a, head, sizeof head))
        return 1;

    const unsigned total = entry_sectors(e);
    unsigned remaining = total;
    uint8_t track = e[entry::FIRST_TRACK];
    uint8_t sector = e[entry::FIRST_SECTOR];
    while (remaining) {
        unsigned n = 0;
        for (; n < block::MAX_SECS && remaining; ++n, --remaining) {
            if (track == 0 && sector == 0) {
                cputs("\nFile corrupt!\nPress any key.");
                getch();
                return -1;
            }
            if (v.load_sector(track, sector))
                return 1;
            cprintf("\b\b\b%3u", (total - remaining) * 100 / total);
            std::memcpy(blocks + n * 512, v.buffer, 512);
            track = v.buffer[LINK_TRACK];
            sector = v.buffer[LINK_SECTOR];
        }
        uint8_t header[block::HEADER_SIZE] = {};
        put16(header + block::LEN, n * 512);
        header[block::SECS] = static_cast<uint8_t>(n);
        if (!put(a, header, sizeof header) || !put(a, blocks, n * 512))
            return 1;
    }
    if (track != 0 || sector != 0) {
        cputs("\nFile corrupt: end of file marker not found!\nPress any key");
        getch();
        return 1;
    }
    const uint8_t end_mark[2] = {0, 0};
    if (!put(a, end_mark, sizeof end_mark))
        return 1;
    cputs("\b\b\b100\n");
    return 0;
}

} // namespace

int pack_file(Session &s, const char *filename, const file_info *data, uint8_t compression, int data_len, uint8_t function)
{
    std::unique_ptr<uint8_t[]> blocks(new (std::nothrow) uint8_t[BLOCK_BUFFER]);
    if (!blocks) {
        cputs("Need 16K for this function.\nPress any key.");
        getch();
        return 1;
    }
    char directory[MAXDIR];
    pc_getcurdir(0, directory);
    const char pc = static_cast<char>('A' + s.pc_drive);
    Archive a{pc, pc_fopen(filename, "wb"), filename, directory};
    if (!a.out) {
        cprintf("Can't open '%c:\\%s\\%s'.\nPress any key.", pc, directory, filename);
        getch();
        return 1;
    }
    if (!put(a, &compression, 1))
        return finish(a, 1);
    for (int i = 0; i < data_len; ++i) {
        if (i > 0 && !put(a, &SEPARATOR, 1))
            return finish(a, 1);
        if (int result = pack_record(s.vol, a, data[i], blocks.get(), function))
            return finish(a, result);
    }
    if (!put(a, &ARCHIVE_END, 1))
        return finish(a, 1);
    return finish(a, 0);
}

void pack(Session &s)
{
    std::unique_ptr<file_info[]> list = reserve_selection_list(s.vol.geo);
    if (!list)
        return;
    int chosen = select_files(s.vol, list.get(), SELECT_PACK);
    if (chosen == 0)
        return;

    clrscr();
    char text[NAME_MAX_LEN + 1];
    do {
        cputs("Enter filename to pack +D/Disciple files into :");
        instring(text, NAME_MAX_LEN);
    } while (text[0] == 0);
    cputs("\n");

    // The drive of a typed name has no effect: the archive goes to the PC
    // drive, into the typed directory.
    TypedPcPath typed(text, s.pc_drive);
    const char *filename = typed.name;

    bool go_on = true;
    if (FILE *old = pc_fopen(filename, "rb")) {
        std::fclose(old);
        char question[MAXFILE + MAXEXT + 40];
        std::snprintf(question, sizeof question, "%s already exists. Overwrite (Y/N)?\n", filename);
        go_on = (errorp(question, 0) | 0x20) == 'y';
    }
    if (go_on && pack_file(s, filename, list.get(), PLAIN, chosen, 0) != 0)
        pc_remove(filename);
}
