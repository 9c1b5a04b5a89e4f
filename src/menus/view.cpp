// Main-menu item 7, "View contents of Packed file.", for one archive: its
// heading, its flag line and one line per file in the directory listing's
// columns, paged by the line counter the command shares between archives.
#include "menus/archive_menus.h"
#include "core/layout.h"
#include "formats/kinds.h"
#include "ops/archive_file.h"
#include "ops/view.h"
#include "console/console.h"
#include "menus/menu_interaction.h"
#include "menus/session.h"

namespace {

constexpr int16_t PAGE_LINES = 23;

void count_line(int16_t *lines)
{
    if (++*lines >= PAGE_LINES) {
        cputs("Press any key to scroll.\r");
        getch();
        *lines = 0;
    }
}

// The line of one record (without its end).
void show_record(const RecordHeader &head)
{
    uint8_t type = head.type() & KIND_MASK;
    cprintf("%10s %4u %s", head.name().c_str(), head.sectors(), file_type(type));
    // Area byte k is entry byte 210 + k.
    const uint8_t *area = head.area();
    switch (type) {
    case KIND_BASIC: {
        unsigned line = get16(area + entry::AUTO_RUN - entry::AREA);
        if (line > 9999)
            cputs("          ");
        else
            cprintf("Line %-4u ", line);
        break;
    }
    case KIND_CODE: {
        unsigned length = get16(area + entry::LENGTH - entry::AREA);
        if (length == 0)
            cputs("           ");
        else
            cprintf("%5u,%-5u", get16(area + entry::START - entry::AREA), length);
        break;
    }
    case KIND_OPENTYPE: {
        uint8_t e[entry::SIZE] = {};
        head.to_entry(e);
        cprintf(" %-6lu ", static_cast<unsigned long>(opentype_length(e)));
        break;
    }
    default:
        cputs(" ");
    }
}

} // namespace

int view_file(Session &s, const char *f_name, int16_t *lines)
{
    const PcArchive archive = pc_archive(s, f_name);
    const std::string &shown = archive.shown;
    const ArchiveContents contents = view_file(archive.host);
    if (contents.outcome == ArchiveContents::Outcome::CantOpen) {
        cprintf("Can't read '%s': %s.\nPress any key.", shown.c_str(), reason(static_cast<unsigned>(contents.error)));
        getch();
        return 1;
    }
    cprintf("Viewing contents of '%s'.........\n", shown.c_str());
    count_line(lines);
    // A file that is not an archive: the listing goes on with the next.
    if (contents.outcome == ArchiveContents::Outcome::UnknownFlag) {
        cputs("This file cannont be handled by this program.\nPress any key.");
        getch();
        cputs("\n");
        count_line(lines);
        count_line(lines);
        return 0;
    }
    cputs(contents.flag == PLAIN ? "No compression.\n" : "Compression used.\n");
    count_line(lines);
    for (const RecordHeader &head : contents.records) {
        show_record(head);
        cputs("\n");
        count_line(lines);
    }
    if (contents.outcome == ArchiveContents::Outcome::EndOfFile) {
        s.ui.problem({Problem::ArchiveEnded});
        return 1;
    }
    // Counting resets the counter as it reaches a page, so it never stands
    // at a full page here: the closing newline needs no pause of its own.
    cputs("\n");
    return 0;
}
