// The text console: an 80x25 screen and a keyboard, behind one interface
// with a terminal (ncurses) and a headless (memory screen, stdin keys) form.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>

// Key codes as the PC BIOS keyboard service gives them: scan code in the
// high byte, character in the low byte.
enum : uint16_t {
    KEY_CODE_UP = 0x4800,
    KEY_CODE_DOWN = 0x5000,
    KEY_CODE_LEFT = 0x4B00,
    KEY_CODE_RIGHT = 0x4D00,
    KEY_CODE_HOME = 0x4700,
    KEY_CODE_END = 0x4F00,
    KEY_CODE_PAGE_UP = 0x4900,
    KEY_CODE_PAGE_DOWN = 0x5100,
    KEY_CODE_ENTER = 0x1C0D,
    KEY_CODE_ESCAPE = 0x011B,
    KEY_CODE_F1 = 0x3B00,
    KEY_CODE_F2 = 0x3C00,
};

constexpr int SCREEN_COLS = 80;
constexpr int SCREEN_ROWS = 25;

// Thrown by a console whose keyboard has run dry while a key is awaited;
// the program's entry point turns it into exit status 3.
struct KeyboardEnded {};
// Thrown by a console when SIGINT, SIGTERM or SIGHUP arrived while a key
// was awaited; the entry point closes the images and ends by that signal.
struct StopRequested {
    int signal;
};

class Console {
public:
    virtual ~Console() = default;
    // Prints bytes as a DOS console does: '\n' moves to the start of the
    // next line, '\r' to column 1, '\b' one column left; the screen
    // scrolls at the bottom.
    virtual void write(const char *text, size_t len) = 0;
    virtual void clear_screen() = 0;
    // 1-based column and row, as the DOS console numbers them.
    virtual int where_x() const = 0;
    virtual int where_y() const = 0;
    virtual void go_to(int x, int y) = 0;
    // Deletes the cursor's line; the lines below move up one.
    virtual void delete_line() = 0;
    // Waits for one key and returns its BIOS code. Throws KeyboardEnded
    // when no key can come any more.
    virtual uint16_t read_key() = 0;
    // Shows the screen as it now stands (the terminal draws; others no-op).
    virtual void refresh() {}
    // Asks on the bottom line for a text (used for the disk-change dialog);
    // the screen is restored afterwards.
    virtual std::string ask_bottom_line(const char *prompt) = 0;
    // Tells the user something outside the program's own screen: the
    // terminal shows it on the bottom line until the next key, the
    // headless console writes it to standard error.
    virtual void notice(const std::string &text) = 0;
    // A hint for the key awaited next (which other key does what): the
    // terminal shows it on the bottom line until the next key; the headless
    // console, whose output is the program's own screen, leaves it out.
    virtual void key_hint(const std::string &) {}
    // Where the status line's text comes from (the disks in the drives,
    // the PC directory), at most `width` characters; asked at every draw.
    // Only the terminal has a status line.
    virtual void set_status_source(std::function<std::string(int width)>) {}
    // The lines a full screen holds above a pause prompt: those of the 80x25
    // screen, or of a terminal that shows fewer rows.
    virtual int page_lines() const { return SCREEN_ROWS - 1; }
    // The character at a 1-based screen position (for tests and redraws).
    virtual char char_at(int x, int y) const = 0;
};

// The console in use and the handler of F2 (disk change), set at start-up.
Console &console();
void set_console(Console *c);
void set_f2_handler(std::function<void()> handler);

// The DOS console calls the program uses, over console().
void cprintf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void vcprintf(const char *fmt, va_list ap);
void cputs(const char *text);
void putch(char c);
void clrscr();
int wherex();
int wherey();
void gotoxy(int x, int y);
void delline();
// One key without echo, as a BIOS code. F2 is handled here (it runs the
// disk-change handler and waits on) and never reaches the caller, nor
// does F1 (the help of the wait, over the screen until a key, which is
// taken by the help).
uint16_t get_key();
// A key read by a dialogue of F2 that is not its answer: the wait in hand
// gets it next, as if typed then.
void unget_key(uint16_t key);
// The keys of the wait in hand for F1's help, one line each ("Enter
// selects or deselects the file"), for as long as this lives; the waits
// under no such help are told as "any key goes on". F1 and F2 are told
// after them at every wait.
class KeyHelp {
public:
    explicit KeyHelp(const char *lines);
    ~KeyHelp();
    KeyHelp(const KeyHelp &) = delete;
    KeyHelp &operator=(const KeyHelp &) = delete;

private:
    const char *outer;
};
// One key without echo as a character: the low byte of its code; extended
// keys (arrows, function keys) give 0.
int getch();
// The text of a screen row, 1-based, without trailing blanks.
std::string screen_line(int y);
