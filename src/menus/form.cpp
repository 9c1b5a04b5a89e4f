// Utilities item 1: the format question, the heading and the progress line of formatting.
#include "menus/utils.h"

#include "menus/prompts.h"
#include "ops/format.h"
#include "console/console.h"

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
    // A failure has been told; the command ends with it.
    (void)format_disk(v, [](const FormatProgress &p) {
        if (p.verifying)
            cputs("\bV");
        else
            cprintf("\rTrack:%d Head:%d %3u%% F", p.track, p.head, p.percent);
    });
}
