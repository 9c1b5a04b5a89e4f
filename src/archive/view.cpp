// Listing the contents of an archive, one line per file, paged by a line
// counter that the caller shares between archives.
#include <cstdio>
#include <cstring>
#include <memory>

#include "archive/archive.h"
#include "archive/archive_format.h"
#include "catalogue/catalogue.h"
#include "platform/console.h"
#include "platform/pcdrive.h"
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

// Skips a record's blocks up to and with its end mark; false after the
// end-of-file report.
bool skip_blocks(FILE *in)
{
    for (;;) {
        uint8_t len[2];
        if (!read_archive(in, len, 2))
            return false;
        unsigned left = get16(len);
        if (left == 0)
            return true;
        left += block::HEADER_SIZE - 2;
        uint8_t scrap[512];
        while (left) {
            unsigned n = left < sizeof scrap ? left : static_cast<unsigned>(sizeof scrap);
            if (!read_archive(in, scrap, n))
                return false;
            left -= n;
        }
    }
}

// The line of one record.
void show_record(const uint8_t *head)
{
    char name[entry::NAME_LEN + 1];
    std::memcpy(name, head + record::NAME, entry::NAME_LEN);
    name[entry::NAME_LEN] = 0;
    uint8_t type = head[record::TYPE] & KIND_MASK;
    cprintf("%10s %4d %s", name, head[record::SECTORS_HI] << 8 | head[record::SECTORS_LO], file_type(type));
    // Data-area byte k is entry byte 210 + k.
    const uint8_t *area = head + record::AREA;
    switch (type) {
    case KIND_BASIC: {
        unsigned line = get16(area + 8);
        if (line > 9999)
            cputs("          ");
        else
            cprintf("Line %-4u ", line);
        break;
    }
    case KIND_CODE: {
        unsigned length = get16(area + 2);
        if (length == 0)
            cputs("           ");
        else
            cprintf("%5u,%-5u", get16(area + 4), length);
        break;
    }
    case KIND_OPENTYPE:
        cprintf(" %-6lu ", static_cast<unsigned long>(static_cast<uint32_t>(get16(area)) << 16 | get16(area + 2)));
        break;
    default:
        cputs(" ");
    }
    cputs("\n");
}

} // namespace

int view_file(Session &s, const char *f_name, int16_t *lines)
{
    char directory[MAXDIR];
    pc_getcurdir(0, directory);
    std::unique_ptr<FILE, int (*)(FILE *)> in(pc_fopen(f_name, "rb"), std::fclose);
    char pc = static_cast<char>('A' + s.pc_drive);
    if (!in) {
        cprintf("Can't read '%c:\\%s\\%s'.\nPress any key.", pc, directory, f_name);
        getch();
        return 1;
    }
    cprintf("Viewing contents of '%c:\\%s\\%s'.........\n", pc, directory, f_name);
    count_line(lines);
    int compres = std::fgetc(in.get());
    if (compres != PLAIN && compres != COMPRESSED) {
        cputs("This file cannont be handled by this program.\nPress any key.");
        getch();
        return 1;
    }
    cputs(compres == PLAIN ? "No compression.\n" : "Compression used.\n");
    count_line(lines);

    do {
        uint8_t head[record::SIZE];
        if (!read_archive(in.get(), head, sizeof head))
            return 1;
        show_record(head);
        count_line(lines);
        if (!skip_blocks(in.get()))
            return 1;
    } while (std::fgetc(in.get()) != ARCHIVE_END);

    // Counting resets the counter as it reaches a page, so it never stands
    // at a full page here: the closing newline needs no pause of its own.
    cputs("\n");
    return 0;
}
