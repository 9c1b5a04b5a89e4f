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

#include <climits>
#include <cstdio>

#include "platform/stop_signals.h"

namespace {

// The smallest terminal the screen works on: every column, and every row
// but one, the view following the cursor when the 25th is in use.
constexpr int MIN_ROWS = SCREEN_ROWS - 1;
const char TOO_SMALL[] = "terminal too small: 80x24 needed";
// Output that comes without a key wait (progress figures while a slow
// disk works) is drawn no oftener than this.
constexpr std::chrono::milliseconds DRAW_INTERVAL(500);

// What the terminal shows for a screen byte: printable ASCII as it is,
// anything else as a dot, so that every cell stays one column wide.
chtype shown(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x7F ? u : '.';
}

bool too_small() { return LINES < MIN_ROWS || COLS < SCREEN_COLS; }

// Writes text in reverse video on terminal row `row` from column `x`,
// `width` columns, blank-filled.
void draw_bar(int row, int x, int width, const std::string &text)
{
    move(row, x);
    for (int i = 0; i < width; ++i)
        addch((i < static_cast<int>(text.size()) ? shown(text[i]) : ' ') | A_REVERSE);
}

// Writes text on the terminal's bottom row, clearing the rest of that row,
// and leaves the cursor after it.
void draw_bottom(const std::string &text)
{
    draw_bar(LINES - 1, 0, COLS, text);
    int x = static_cast<int>(text.size()) < COLS ? static_cast<int>(text.size()) : COLS - 1;
    move(LINES - 1, x);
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
    // Until the screen has once been left and taken again, ncurses writes
    // out each cursor move of a draw by itself; after that a draw goes out
    // in one write. So that is done now, before anything is drawn.
    endwin();
    ::refresh();
    // Short waits, so that a caught signal is seen while a key is awaited.
    timeout(100);
    std::unique_ptr<TerminalConsole> con(new TerminalConsole());
    con->active = true;
    clear();
    // What a second signal writes when the program cannot wait to leave
    // the screen in order: the keypad as it was, the normal screen and a
    // visible cursor.
    std::string leave;
    for (const char *cap : {"rmkx", "rmcup", "cnorm", "sgr0"}) {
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
    // What was printed last and not yet drawn is seen (on a terminal that
    // keeps the screen after the program).
    if (changed)
        refresh();
    active = false;
    set_terminal_restore(-1, "");
    endwin();
}

void TerminalConsole::write(const char *text, size_t len)
{
    screen.write(text, len);
    changed = true;
    // Drawn at the next key wait; output that goes on without one (a slow
    // disk's progress) is shown now and then.
    if (std::chrono::steady_clock::now() - last_draw > DRAW_INTERVAL)
        refresh();
}

int TerminalConsole::rows_in_use() const
{
    // A cursor at the start of an empty row (after a line's end) needs
    // no row of its own until something is written there.
    int last = screen.x() > 1 ? screen.y() : 0;
    for (int y = SCREEN_ROWS; y > last; --y)
        for (int x = 1; x <= SCREEN_COLS; ++x)
            if (screen.at(x, y) != ' ')
                return y;
    return last;
}

int TerminalConsole::page_lines() const
{
    int rows = !active || LINES >= SCREEN_ROWS ? SCREEN_ROWS : MIN_ROWS;
    return rows - 1;
}

void TerminalConsole::refresh()
{
    if (!active)
        return;
    last_draw = std::chrono::steady_clock::now();
    changed = false;
    erase();
    if (too_small()) {
        mvaddnstr(0, 0, TOO_SMALL, COLS);
        ::refresh();
        return;
    }
    // The status line takes the bottom row when the screen leaves it free;
    // otherwise the screen has every row, and on a terminal of 24 rows the
    // view starts one row down, so that the cursor's row is seen.
    int in_use = rows_in_use();
    bool bottom_free = in_use < LINES;
    int rows = bottom_free ? LINES - 1 : LINES;
    if (rows > SCREEN_ROWS)
        rows = SCREEN_ROWS;
    int top = in_use > rows ? in_use - rows : 0;
    if (top > screen.y() - 1)
        top = screen.y() - 1;
    for (int y = 0; y < rows; ++y) {
        move(y, 0);
        for (int x = 0; x < SCREEN_COLS; ++x)
            addch(shown(screen.at(x + 1, top + y + 1)));
    }
    int cx = screen.x() - 1, cy = screen.y() - 1 - top;
    // A hint goes at the right end of the cursor's row when the row has
    // room for it there, else on the bottom row in place of the status.
    bool hint_below = false;
    if (!hint.empty()) {
        int width = static_cast<int>(hint.size());
        if (cx + width + 2 <= SCREEN_COLS)
            draw_bar(cy, SCREEN_COLS - width, width, hint);
        else
            hint_below = true;
    }
    if (!note.empty()) {
        draw_bottom(note);
    } else {
        if (bottom_free && (hint_below || status)) {
            // The status says where help is when the row has room.
            std::string bar = hint_below ? hint : status(COLS);
            constexpr const char F1_HELP[] = "F1 help";
            const size_t room = static_cast<size_t>(COLS);
            if (!hint_below && bar.size() + sizeof F1_HELP + 1 <= room)
                bar += std::string(room - bar.size() - (sizeof F1_HELP - 1), ' ') + F1_HELP;
            draw_bar(LINES - 1, 0, COLS, bar);
        }
        move(cy, cx);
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
            return c;
        }
        if (c == 0x1B && stray_sequence())
            continue;
        return c;
    }
}

bool TerminalConsole::stray_sequence()
{
    // ncurses has waited for the rest of any key it knows: bytes that are
    // already there after ESC [ or ESC O are a key it does not know (a
    // modifier combination, say), which does nothing rather than arrive
    // as Escape and the keys of its letters. ESC and another byte is
    // Escape, and the byte the next key.
    nodelay(stdscr, TRUE);
    int c = wgetch(stdscr);
    const bool stray = c == '[' || c == 'O';
    if (stray) {
        // Parameter and intermediate bytes, up to the final one.
        while ((c = wgetch(stdscr)) >= 0x20 && c < 0x40)
            ;
    } else if (c != ERR) {
        ungetch(c);
    }
    timeout(100);
    return stray;
}

uint16_t TerminalConsole::read_key()
{
    int c;
    do {
        refresh();
        c = next_key();
        // Keys typed while the screen cannot be seen do nothing.
    } while (c == KEY_RESIZE || too_small());
    // A notice goes with the next key; a hint stays through F2 and F1,
    // since the same key is awaited after them.
    const bool same_wait = c == KEY_F(2) || c == KEY_F(1);
    if (!note.empty() || (!hint.empty() && !same_wait)) {
        note.clear();
        if (!same_wait)
            hint.clear();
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
        return KEY_CODE_ESCAPE;
    case KEY_UP:
        return KEY_CODE_UP;
    case KEY_DOWN:
        return KEY_CODE_DOWN;
    case KEY_LEFT:
        return KEY_CODE_LEFT;
    case KEY_RIGHT:
        return KEY_CODE_RIGHT;
    case KEY_HOME:
        return KEY_CODE_HOME;
    case KEY_END:
        return KEY_CODE_END;
    case KEY_PPAGE:
        return KEY_CODE_PAGE_UP;
    case KEY_NPAGE:
        return KEY_CODE_PAGE_DOWN;
    default:
        break;
    }
    if (c == KEY_F(2))
        return KEY_CODE_F2;
    if (c == KEY_F(1))
        return KEY_CODE_F1;
    // Other function and editing keys carry no character; the menus
    // ignore them.
    return c >= 0 && c <= 0xFF ? static_cast<uint16_t>(c) : 0;
}

std::string TerminalConsole::ask_bottom_line(const char *prompt)
{
    std::string answer;
    const std::string lead = prompt;
    for (;;) {
        // The end of an answer too long for the line is shown, after a '<'.
        const size_t room = COLS > 1 ? static_cast<size_t>(COLS - 1) : 1;
        if (lead.size() + answer.size() <= room || lead.size() + 1 >= room)
            draw_bottom(lead + answer);
        else
            draw_bottom(lead + "<" + answer.substr(answer.size() - (room - lead.size() - 1)));
        ::refresh();
        int c = next_key();
        // After a resize the prompt is drawn again.
        if (c == KEY_RESIZE)
            continue;
        if (c == '\r' || c == '\n' || c == KEY_ENTER)
            break;
        if (c == 0x1B) {
            answer.clear();
            break;
        }
        if (c == KEY_BACKSPACE || c == 0x7F || c == 0x08) {
            if (!answer.empty())
                answer.pop_back();
        } else if (c >= 0x20 && c <= 0xFF && c != 0x7F && answer.size() < PATH_MAX - 1) {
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
