// Utilities item 1: formatting a disk in the +D/DISCiPLE layout, one track
// side at a time, each verified before the next is begun.
#include "maintenance/maintenance.h"
#include "platform/console.h"
#include "menus/prompts.h"
#include "platform/diskette.h"

namespace {

constexpr int ATTEMPTS = 5;

// Runs one BIOS diskette command until it succeeds, at most ATTEMPTS times;
// true when it succeeded.
bool with_retries(Volume &v, int cmd, uint8_t t, uint8_t head, int first, uint8_t *fields)
{
    for (int i = 0; i < ATTEMPTS; ++i)
        if (v.bay().biosdisk(cmd, v.drive, head, t, first, SECTORS_PER_TRACK, fields) == STATUS_OK)
            return true;
    return false;
}

// Resets the diskette system after a failed format or verify and tells
// the user.
int failed(Volume &v, const char *message)
{
    v.bay().biosdisk(BIOS_RESET, 0, 0, 0, 0, 0, nullptr);
    cputs(message);
    getch();
    return 1;
}

} // namespace

int format_track(Volume &v, uint8_t t, uint8_t head)
{
    // The address fields of the 10 sectors, in order 1 to 10 (no interleave),
    // each of size code 2 (512 bytes).
    uint8_t form_buffer[4 * SECTORS_PER_TRACK];
    for (int i = 0; i < SECTORS_PER_TRACK; ++i) {
        form_buffer[4 * i] = t;
        form_buffer[4 * i + 1] = head;
        form_buffer[4 * i + 2] = static_cast<uint8_t>(i + 1);
        form_buffer[4 * i + 3] = 2;
    }
    cprintf("\rTrack:%d Head:%d %3d%% F", t, head, (t * 2 + head) * 100 / 160);
    if (!with_retries(v, BIOS_FORMAT, t, head, 0, form_buffer))
        return failed(v, "\nFormat failed......\nPress any key");
    cputs("\bV");
    if (!with_retries(v, BIOS_VERIFY, t, head, 1, form_buffer))
        return failed(v, "\nVerify failed......\nPress any key");
    return 0;
}

void form(Volume &v)
{
    char letter = static_cast<char>('A' + v.drive);
    clrscr();
    cprintf("Format disk in %c: (Y/N)?", letter);
    if (menu_key("YN") == 'N')
        return;
    clrscr();
    cprintf("Formatting %c:\n%i tracks, 10 sectors per track, %s sided.\n", letter, v.geo.tracks,
            v.geo.sides == 1 ? "single" : "double");
    v.bay().biosdisk(BIOS_RESET, v.drive, 0, 0, 0, 0, nullptr);
    v.bay().biosdisk(BIOS_SET_MEDIA, v.drive, 0, v.geo.tracks - 1, SECTORS_PER_TRACK, 0, nullptr);
    // The disk's contents change under the sector cache.
    v.forget_cache();
    v.bay().biosdisk(BIOS_RESET, v.drive, 0, 0, 0, 0, nullptr);
    for (uint8_t track = 0; track < v.geo.tracks; ++track) {
        if (format_track(v, track, 0))
            return;
        if (v.geo.sides == 2 && format_track(v, track, 1))
            return;
    }
}
