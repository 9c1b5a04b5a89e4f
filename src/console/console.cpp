// The DOS-style console calls, routed to the console in use.
#include "console/console.h"

#include <cstdio>
#include <vector>

namespace {
// Not owned here. Null until set_console gives one, which must happen before any call below that
// prints, reads a key or touches the screen.
Console *current_console = nullptr;
std::function<void()> f2_handler;
}

Console &console() { return *current_console; }
void set_console(Console *c) { current_console = c; }
void set_f2_handler(std::function<void()> handler) { f2_handler = std::move(handler); }

void vcprintf(const char *fmt, va_list ap)
{
    // Formatted once into a buffer that holds any line of the screen;
    // only a longer text is formatted again into one of its own size.
    char line[512];
    // Formatting uses up an argument list, so the first pass takes a copy and leaves ap whole for
    // the second.
    va_list copy;
    va_copy(copy, ap);
    const int n = vsnprintf(line, sizeof line, fmt, copy);
    va_end(copy);
    // Negative is a formatting error, 0 an empty text; neither prints anything.
    if (n <= 0)
        return;
    const size_t len = static_cast<size_t>(n);
    // The length leaves out the closing zero: 511 characters still fit, 512 go to the vector of
    // 513.
    if (len < sizeof line) {
        current_console->write(line, len);
        return;
    }
    std::vector<char> text(len + 1);
    vsnprintf(text.data(), text.size(), fmt, ap);
    current_console->write(text.data(), len);
}

void cprintf(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vcprintf(fmt, ap);
    va_end(ap);
}

void cputs(const char *text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    current_console->write(text, n);
}

void putch(char c) { current_console->write(&c, 1); }
void clrscr() { current_console->clear_screen(); }
int wherex() { return current_console->where_x(); }
int wherey() { return current_console->where_y(); }
void gotoxy(int x, int y) { current_console->go_to(x, y); }
void delline() { current_console->delete_line(); }

uint16_t get_key()
{
    for (;;) {
        current_console->refresh();
        uint16_t key = current_console->read_key();
        if (key == KEY_CODE_F2) {
            // Calling an empty std::function would throw, so F2 without a handler is just dropped.
            if (f2_handler)
                f2_handler();
            // Goes round again to refresh, which shows whatever the handler changed before the
            // next wait.
            continue;
        }
        return key;
    }
}

// Enter, 0x1C0D, gives 0x0D; the up arrow, 0x4800, gives 0.
int getch() { return get_key() & 0xFF; }

std::string screen_line(int y)
{
    std::string line;
    for (int x = 1; x <= SCREEN_COLS; ++x)
        line += current_console->char_at(x, y);
    // A blank row ends up as an empty string.
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}
