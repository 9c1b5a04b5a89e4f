// errorp, instring, the scroll pause and menu_key.
#include "menus/prompts.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"

namespace {
// Shared by errorp and menu_key so that both kinds of yes/no prompt give the same help; each of
// them turns Escape into N itself.
const char YES_NO_HELP[] = "Y       yes\nN       no (Escape too)\n";
}

int errorp(const char *text, uint8_t key)
{
    // Only the column is kept: printing may scroll the screen, so the row is worked out afterwards
    // from where the prompt ended.
    int x = wherex();
    int result = 0;
    if (key) {
        cprintf("\n%s\nPress any key.", text);
        getch();
    } else {
        cprintf("\n%s", text);
        KeyHelp help(YES_NO_HELP);
        for (;;) {
            int c = getch();
            // Escape answers no.
            if (c == 0x1B)
                c = 'N';
            // The letter comes back in the case typed, so a caller has to accept both 'Y' and 'y'.
            if (c == 'Y' || c == 'y' || c == 'N' || c == 'n') {
                result = c;
                break;
            }
        }
    }
    // Removed from the bottom up, so that the first deletion does not shift the second row. An
    // acknowledge prompt with a one-line text begun on row 10 ends on row 12: rows 12 and 11 go
    // and the cursor returns to row 10.
    int y = wherey();
    delline();
    gotoxy(1, y - 1);
    delline();
    gotoxy(x, y - 2);
    return result;
}

void errorpf(const char *fmt, ...)
{
    // A longer message is cut to 159 characters and the terminator.
    char text[160];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    errorp(text, 1);
}

void instring(char *dest, int max_len)
{
    KeyHelp help("Enter   takes the line typed\n"
                 "Backspace takes back the last character\n"
                 "Escape  leaves the command\n"
                 "A PC name with a '/' or a leading '~' is a Linux path\n"
                 "(/home/me/x.bin, ../x.bin, ~/x.bin); others are DOS names\n");
    // dest[0..n] is a terminated string after each key, so dest needs max_len + 1 bytes. When
    // Escape throws, it still holds what was typed so far.
    int n = 0;
    dest[0] = 0;
    for (;;) {
        uint16_t key = get_key();
        // Escape is tested on the whole key code, before the mask below drops the high byte.
        if (key == KEY_CODE_ESCAPE)
            throw CommandCancelled{};
        int c = key & 0xFF;
        if (c == 13)
            return;
        if (c == 8) {
            // Without this test, Backspace on an empty line would rub out the prompt and write
            // before dest.
            if (n > 0) {
                cputs("\b \b");
                dest[--n] = 0;
            }
            continue;
        }
        // Extended keys (arrows, function keys) carry no character.
        if (c == 0 || n >= max_len)
            continue;
        dest[n++] = static_cast<char>(c);
        dest[n] = 0;
        putch(static_cast<char>(c));
    }
}

void scroll_pause()
{
    cputs("Press any key to scroll");
    getch();
    cputs("\n");
}

void LinePager::line_shown()
{
    if (++shown >= console().page_lines()) {
        scroll_pause();
        shown = 0;
    }
}

void LinePager::make_room(int lines)
{
    // An exact fit does not pause: with 24 page lines and 20 shown, 4 more go on and 5 pause
    // first. The lines are not counted here; line_shown does that as each appears.
    if (shown + lines > console().page_lines()) {
        scroll_pause();
        shown = 0;
    }
}

int menu_key(const char *keys, bool escape_leaves)
{
    const bool yes_no = std::strchr(keys, 'Y') && std::strchr(keys, 'N');
    std::string shown;
    for (const char *k = keys; *k; ++k)
        shown += std::string(shown.empty() ? "" : " ") + *k;
    const std::string text = yes_no          ? std::string(YES_NO_HELP)
                             : escape_leaves ? shown + "  choose the line of that key\nEscape  leaves the command\n"
                                             : shown + "  choose the line of that key (X leaves the program)\n";
    KeyHelp help(text.c_str());
    for (;;) {
        int c = std::toupper(getch());
        // Tested before escape_leaves, so a yes/no question answers N instead of throwing even
        // though escape_leaves is true by default.
        if (c == 0x1B && yes_no)
            return 'N';
        if (c == 0x1B && escape_leaves)
            throw CommandCancelled{};
        // Extended keys give 0, which strchr would find as the terminator.
        if (c && std::strchr(keys, c))
            return c;
    }
}
