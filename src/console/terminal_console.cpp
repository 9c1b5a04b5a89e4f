// The ncurses console: draws the memory screen, turns terminal keys into
// BIOS key codes, and runs the bottom-line dialogues.
#include "console/terminal_console.h"

#include <unistd.h>

// ncurses' own getch() would clash with the console's; its functions are
// used without their macro forms.
#define NCURSES_NOMACROS
#define getch ncurses_getch
#include <curses.h>
#include <term.h>
#undef getch

#include <cstdio>

#include "platform/stop_signals.h"

namespace {

// What the terminal shows for a screen byte: printable ASCII as it is,
// anything else as a dot, so that every cell stays one column wide.
chtype shown(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x7F ? u : '.';
}

// Writes text on the bottom screen row (0-based row 24, or the last row
// of a smaller terminal), clearing the rest of that row.
void draw_bottom(const std::string &text)
{
    int row = (LINES < SCREEN_ROWS ? LINES : SCREEN_ROWS) - 1;
    move(row, 0);
    int cols = COLS < SCREEN_COLS ? COLS : SCREEN_COLS;
    for (int i = 0; i < cols; ++i)
        addch(i < static_cast<int>(text.size()) ? shown(text[i]) | A_REVERSE : ' ' | A_REVERSE);
    int x = static_cast<int>(text.size()) < cols ? static_cast<int>(text.size()) : cols - 1;
    move(row, x);
}

} // namespace

std::unique_ptr<TerminalConsole> TerminalConsole::open(std::string &error)
{
    // Output goes to the terminal even when standard output is redirected.
    FILE *out = isatty(STDOUT_FILENO) ? stdout : std::fopen("/dev/tty", "w");
    if (!out) {
        error = "cannot open the terminal for output";
        return nullptr;
    }
    SCREEN *s = newterm(nullptr, out, stdin);
    if (!s) {
        const char *term = getenv("TERM");
        error = std::string("cannot use the terminal (TERM=") + (term ? term : "") + ")";
        return nullptr;
    }
    set_term(s);
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    set_escdelay(25);
    // Short waits, so that a caught signal is seen while a key is awaited.
    timeout(100);
    std::unique_ptr<TerminalConsole> con(new TerminalConsole());
    con->active = true;
    clear();
    // What a second signal writes when the program cannot wait to leave
    // the screen in order: the normal screen and a visible cursor.
    std::string leave;
    for (const char *cap : {"rmcup", "cnorm", "sgr0"}) {
        const char *seq = tigetstr(const_cast<char *>(cap));
        if (seq && seq != reinterpret_cast<const char *>(-1))
            leave += seq;
    }
    set_terminal_restore(fileno(out), leave.c_str());
    return con;
}

TerminalConsole::~TerminalConsole() { end(); }

void TerminalConsole::end()
{
    if (!active)
        return;
    active = false;
    set_terminal_restore(-1, "");
    endwin();
}

void TerminalConsole::write(const char *text, size_t len)
{
    for (size_t i = 0; i < len; ++i)
        screen.put(text[i]);
    // Output between key waits (progress figures) is shown now and then.
    auto now = std::chrono::steady_clock::now();
    if (now - last_draw > std::chrono::milliseconds(40))
        refresh();
}

void TerminalConsole::refresh()
{
    if (!active)
        return;
    last_draw = std::chrono::steady_clock::now();
    int rows = LINES < SCREEN_ROWS ? LINES : SCREEN_ROWS;
    int cols = COLS < SCREEN_COLS ? COLS : SCREEN_COLS;
    for (int y = 0; y < rows; ++y) {
        move(y, 0);
        for (int x = 0; x < cols; ++x)
            addch(shown(screen.at(x + 1, y + 1)));
    }
    if (!note.empty()) {
        draw_bottom(note);
    } else {
        int x = screen.x() - 1, y = screen.y() - 1;
        move(y < rows ? y : rows - 1, x < cols ? x : cols - 1);
    }
    ::refresh();
}

int TerminalConsole::next_key()
{
    for (;;) {
        if (int sig = stop_signal())
            throw StopRequested{sig};
        int c = wgetch(stdscr);
        if (c == ERR)
            continue;
        if (c == KEY_RESIZE) {
            clear();
            refresh();
            continue;
        }
        return c;
    }
}

uint16_t TerminalConsole::read_key()
{
    refresh();
    int c = next_key();
    if (!note.empty()) {
        note.clear();
        refresh();
    }
    switch (c) {
    case '\r':
    case '\n':
    case KEY_ENTER:
        return KEY_CODE_ENTER;
    case KEY_BACKSPACE:
    case 0x7F:
    case 0x08:
        return 0x0E08;
    case 0x1B:
        return 0x011B;
    case KEY_UP:
        return KEY_CODE_UP;
    case KEY_DOWN:
        return KEY_CODE_DOWN;
    case KEY_LEFT:
        return KEY_CODE_LEFT;
    case KEY_RIGHT:
        return KEY_CODE_RIGHT;
    default:
        break;
    }
    if (c == KEY_F(2))
        return KEY_CODE_F2;
    // Other function and editing keys carry no character; the menus
    // ignore them.
    return c >= 0 && c <= 0xFF ? static_cast<uint16_t>(c) : 0;
}

std::string TerminalConsole::ask_bottom_line(const char *prompt)
{
    std::string answer;
    for (;;) {
        draw_bottom(prompt + answer);
        ::refresh();
        int c = next_key();
        if (c == '\r' || c == '\n' || c == KEY_ENTER)
            break;
        if (c == 0x1B) {
            answer.clear();
            break;
        }
        if (c == KEY_BACKSPACE || c == 0x7F || c == 0x08) {
            if (!answer.empty())
                answer.pop_back();
        } else if (c >= 0x20 && c <= 0xFF && c != 0x7F && answer.size() < 255) {
            answer += static_cast<char>(c);
        }
    }
    // The screen as the program left it.
    refresh();
    return answer;
}

void TerminalConsole::notice(const std::string &text)
{
    note = text;
    refresh();
}
