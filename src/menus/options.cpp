// Main-menu item 9: the drive settings.
#include <cctype>

#include "console/console.h"
#include "platform/pcdrive.h"
#include "menus/prompts.h"
#include "menus/session.h"
#include "menus/shell.h"
#include "ops/drive_geometry.h"

namespace {

// The new drive is tried by switching to it, and s.pc_drive changes only once the switch is seen
// to have worked.
void change_pc_drive(Session &s)
{
    cputs("\nEnter drive letter:");
    int letter = std::toupper(getch());
    // Escape leaves the drive as it is.
    if (letter == 0x1B)
        throw CommandCancelled{};
    // A and B are refused before any switch, so the current PC drive needs no restoring here.
    if (letter == 'A' || letter == 'B') {
        cputs("\nMust be a hard drive.\nPress any key.\n");
        getch();
        return;
    }
    int wanted = letter - 'A';
    pc_setdisk(wanted);
    // Reading the drive back is the test: 'C' asks for 2, and anything else read here means the
    // switch failed.
    if (pc_getdisk() == wanted) {
        s.pc_drive = static_cast<uint8_t>(wanted);
        return;
    }
    // Undoes the failed attempt, so the current drive and s.pc_drive agree again.
    pc_setdisk(s.pc_drive);
    cprintf("\n%c: is not a valid hard drive.\nPress any key.\n", letter);
    getch();
}

// Reads typed lines until one starts with a number from 0 to 79 (at
// most two digits are taken).
int read_header_tracks()
{
    for (;;) {
        // Eighty characters and the terminator.
        char line[81];
        instring(line, 80);
        cputs("\n");
        const char *p = line;
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            continue;
        // "412" is taken as 41 and "7x" as 7, while "85" is refused and another line is read.
        int n = *p++ - '0';
        if (std::isdigit(static_cast<unsigned char>(*p)))
            n = n * 10 + (*p - '0');
        if (n <= 79)
            return n;
    }
}

} // namespace

// The menu is redrawn with the new values after each choice. It is left by X, by an accepted
// number of header tracks, or by Escape at the drive letter, which throws past this loop to the
// main menu.
void options(Session &s)
{
    Volume &v = s.vol;
    Geometry &g = v.geo;
    for (;;) {
        clrscr();
        cputs("Select disk options:\n");
        cprintf("1) Change M.G.T. DOSdrive (currently %c:).\n", 'A' + v.drive);
        cprintf("2) Change MSDOS drive (currently %c:).\n", 'A' + s.pc_drive);
        cprintf("3) Change number of tracks per side (currently %i).\n", g.tracks);
        cprintf("4) Change number of sides per disk (currently %i).\n", g.sides);
        cprintf("5) Change number of header tracks (currently %i).\n", g.dir_size);
        cputs("X) Return to main menu.\n");
        switch (menu_key("12345X")) {
        case '1':
            // Swaps 0 and 1; the geometry is taken again because it belonged to the other drive.
            v.drive = static_cast<uint8_t>(1 - v.drive);
            take_disk_geometry(v);
            break;
        case '2':
            change_pc_drive(s);
            break;
        case '3': {
            int t = g.tracks == 80 ? 40 : 80;
            // The new value is tested together with the two others before it is stored, so a
            // refusal leaves the geometry as it was.
            if (capacity_ok(t, g.sides, g.dir_size))
                g.tracks = static_cast<uint8_t>(t);
            break;
        }
        case '4': {
            int n = g.sides == 1 ? 2 : 1;
            if (capacity_ok(g.tracks, n, g.dir_size))
                g.sides = static_cast<uint8_t>(n);
            break;
        }
        case '5': {
            cputs("\n\nEnter number of header tracks : ");
            int n = read_header_tracks();
            if (capacity_ok(g.tracks, g.sides, n)) {
                g.dir_size = static_cast<uint8_t>(n);
                return;
            }
            break;
        }
        case 'X':
            return;
        }
    }
}
