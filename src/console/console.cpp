// The DOS-style console calls, routed to the console in use.
#include "console/console.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {
// Passes the DOS-style calls on to one current console, which set_console must supply before the
// first of them. Key waits go through get_key, which takes a put-back key before asking the
// console and deals with F1 and F2 itself. F1 draws its help on that same console, with the text
// the innermost living KeyHelp set.
Console *current_console = nullptr;
std::function<void()> f2_handler;
const char *key_help = nullptr;
// Zero stands for no key held. There is one place, so a second unget_key replaces the first.
uint16_t pending_key = 0;

// The help of the wait in hand in a frame over the middle of the screen,
// until a key; the screen is then put back as it was, the cursor too.
void show_key_help()
{
    std::vector<std::string> lines = {"Keys here:", ""};
    std::string text = key_help ? key_help : "Any key goes on.\n";
    text += "F2      puts another disk image into the drive\n"
            "F1      this help; any key closes it\n";
    // Only text closed by a newline becomes a line, and a KeyHelp text that lacks its last one
    // runs into the F2 line.
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    size_t width = 0;
    for (const auto &l : lines)
        width = std::max(width, l.size());
    // Border and blank take two columns on each side, the border one row above and below. With the
    // default text the longest of 5 lines has 46 characters: a box of 50 by 7, from column 16 and
    // row 9.
    const int box_w = static_cast<int>(width) + 4, box_h = static_cast<int>(lines.size()) + 2;
    const int left = (SCREEN_COLS - box_w) / 2 + 1, top = (SCREEN_ROWS - 1 - box_h) / 2 + 1;
    Console &c = *current_console;
    const int x = c.where_x(), y = c.where_y();
    std::vector<std::string> under;
    for (int row = 0; row < box_h; ++row) {
        std::string old, frame;
        for (int col = 0; col < box_w; ++col)
            old += c.char_at(left + col, top + row);
        under.push_back(old);
        if (row == 0 || row == box_h - 1)
            frame = "+" + std::string(static_cast<size_t>(box_w - 2), '-') + "+";
        else
            frame = "| " + lines[static_cast<size_t>(row - 1)] +
                    std::string(width - lines[static_cast<size_t>(row - 1)].size(), ' ') + " |";
        c.go_to(left, top + row);
        c.write(frame.data(), frame.size());
    }
    c.go_to(x, y);
    c.refresh();
    // Read past get_key, so F1 or F2 here just closes the help.
    c.read_key();
    for (int row = 0; row < box_h; ++row) {
        c.go_to(left, top + row);
        c.write(under[static_cast<size_t>(row)].data(), under[static_cast<size_t>(row)].size());
    }
    c.go_to(x, y);
}
} // namespace

// Only the pointer is kept, so the text must outlive the object. Nested ones must end in reverse
// order to restore the outer text.
KeyHelp::KeyHelp(const char *lines) : outer(key_help) { key_help = lines; }
KeyHelp::~KeyHelp() { key_help = outer; }

Console &console() { return *current_console; }
void set_console(Console *c) { current_console = c; }
void set_f2_handler(std::function<void()> handler) { f2_handler = std::move(handler); }

void vcprintf(const char *fmt, va_list ap)
{
    // Formatted once into a buffer that holds any line of the screen;
    // only a longer text is formatted again into one of its own size.
    char line[512];
    // The first pass uses up its argument list, so it gets a copy and ap stays fresh for the
    // second.
    va_list copy;
    va_copy(copy, ap);
    const int n = vsnprintf(line, sizeof line, fmt, copy);
    va_end(copy);
    if (n <= 0)
        return;
    const size_t len = static_cast<size_t>(n);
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

void unget_key(uint16_t key) { pending_key = key; }

uint16_t get_key()
{
    for (;;) {
        current_console->refresh();
        uint16_t key = pending_key ? pending_key : current_console->read_key();
        // Cleared before the F2 handler runs, so that a key the handler puts back survives to the
        // next turn.
        pending_key = 0;
        if (key == KEY_CODE_F2) {
            if (f2_handler)
                f2_handler();
            continue;
        }
        if (key == KEY_CODE_F1) {
            show_key_help();
            continue;
        }
        return key;
    }
}

int getch() { return get_key() & 0xFF; }

std::string screen_line(int y)
{
    std::string line;
    for (int x = 1; x <= SCREEN_COLS; ++x)
        line += current_console->char_at(x, y);
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}
