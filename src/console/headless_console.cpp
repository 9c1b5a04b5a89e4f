// Headless console: keys as bytes (ESC [ A..D arrows, ESC [ H/F/5~/6~
// Home/End/PgUp/PgDn, ESC O Q then a line for F2, a lone ESC Escape),
// output mirrored byte for byte (control bytes other than those that lay
// out the screen shown as escapes), form feed for a cleared screen.
#include "console/headless_console.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "formats/harmless_text.h"
#include "platform/stop_signals.h"

namespace {
// The piece of a key file read at once, and the output held before it is
// handed to the stream even without a key wait.
constexpr size_t READ_AHEAD = 4096;
constexpr size_t OUTPUT_PIECE = 64 * 1024;
} // namespace

HeadlessConsole::HeadlessConsole(int fd, FILE *o) : key_fd(fd), out(o)
{
    struct stat st;
    read_ahead = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

HeadlessConsole::HeadlessConsole(std::string k) : keys(std::move(k)) {}

HeadlessConsole::~HeadlessConsole()
{
    give_back_keys();
    pass_output();
    if (out)
        fflush(out);
}

void HeadlessConsole::write(const char *text, size_t len)
{
    screen.write(text, len);
    // The mirror keeps the bytes that lay out the screen; the others of a
    // name shown (any byte a +D name holds) come as escapes.
    printed += harmless({text, len}, {"\n\r\b\a\t\0", 6});
    if (printed.size() >= OUTPUT_PIECE)
        pass_output();
}

void HeadlessConsole::clear_screen()
{
    screen.clear();
    printed += '\f';
}

void HeadlessConsole::pass_output()
{
    if (!out || printed.empty())
        return;
    fwrite(printed.data(), 1, printed.size(), out);
    printed.clear();
}

bool HeadlessConsole::keys_left() const
{
    return pushed_back >= 0 || key_pos < keys.size();
}

int HeadlessConsole::next_byte()
{
    if (pushed_back >= 0) {
        int c = pushed_back;
        pushed_back = -1;
        return c;
    }
    if (key_fd >= 0) {
        if (int sig = stop_signal())
            stop(sig);
        if (key_pos == keys.size() && !read_keys())
            return -1;
    }
    return key_pos < keys.size() ? static_cast<unsigned char>(keys[key_pos++]) : -1;
}

bool HeadlessConsole::read_keys()
{
    const size_t want = read_ahead ? READ_AHEAD : 1;
    keys.resize(want);
    key_pos = 0;
    for (;;) {
        // A regular file never makes a read wait.
        if (!read_ahead && !wait_for_keys())
            break;
        const ssize_t n = ::read(key_fd, keys.data(), want);
        if (n > 0) {
            keys.resize(static_cast<size_t>(n));
            return true;
        }
        if (n == 0 || (errno != EINTR && errno != EAGAIN))
            break;
        if (int sig = stop_signal())
            stop(sig);
    }
    keys.clear();
    return false;
}

bool HeadlessConsole::wait_for_keys()
{
    // Whoever sends the keys may wait for this output before the next.
    pass_output();
    if (out)
        fflush(out);
    for (;;) {
        // Wait for a key or a stop signal, whichever comes first.
        pollfd fds[2] = {{key_fd, POLLIN, 0}, {stop_signal_fd(), POLLIN, 0}};
        if (::poll(fds, fds[1].fd >= 0 ? 2 : 1, -1) < 0) {
            if (errno != EINTR)
                return false;
        } else if (fds[0].revents & POLLNVAL) {
            return false; // no standard input at all
        } else if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            return true;
        }
        if (int sig = stop_signal())
            stop(sig);
    }
}

void HeadlessConsole::give_back_keys()
{
    const size_t unread = keys.size() - key_pos;
    if (read_ahead && unread && ::lseek(key_fd, -static_cast<off_t>(unread), SEEK_CUR) >= 0) {
        keys.clear();
        key_pos = 0;
    }
}

void HeadlessConsole::keyboard_ended()
{
    pass_output();
    throw KeyboardEnded{};
}

void HeadlessConsole::stop(int signal)
{
    give_back_keys();
    pass_output();
    throw StopRequested{signal};
}

void HeadlessConsole::unread_byte(int c) { pushed_back = c; }

uint16_t HeadlessConsole::read_key()
{
    int c = next_byte();
    if (c < 0)
        keyboard_ended();
    if (c == '\n' || c == '\r')
        return KEY_CODE_ENTER;
    if (c == 0x7F || c == 0x08)
        return 0x0E08;
    if (c != 0x1B)
        return static_cast<uint16_t>(c);
    int c2 = next_byte();
    if (c2 == '[')
        return control_sequence();
    if (c2 == 'O') {
        switch (next_byte()) {
        case 'P': return KEY_CODE_F1;
        case 'Q': return KEY_CODE_F2;
        case 'H': return KEY_CODE_HOME;
        case 'F': return KEY_CODE_END;
        default: return 0;
        }
    }
    // ESC followed by anything else, or by nothing, is the Escape key
    // itself; the byte after it is the next key.
    if (c2 >= 0)
        unread_byte(c2);
    return KEY_CODE_ESCAPE;
}

uint16_t HeadlessConsole::control_sequence()
{
    // ESC [, parameter bytes (digits, ';'), then one final byte.
    int number = 0;
    int c = next_byte();
    for (; c >= 0x30 && c <= 0x3F; c = next_byte())
        if (c >= '0' && c <= '9' && number < 100)
            number = number * 10 + (c - '0');
    switch (c) {
    case 'A': return KEY_CODE_UP;
    case 'B': return KEY_CODE_DOWN;
    case 'C': return KEY_CODE_RIGHT;
    case 'D': return KEY_CODE_LEFT;
    case 'H': return KEY_CODE_HOME;
    case 'F': return KEY_CODE_END;
    case '~':
        switch (number) {
        case 1:
        case 7: return KEY_CODE_HOME;
        case 4:
        case 8: return KEY_CODE_END;
        case 5: return KEY_CODE_PAGE_UP;
        case 6: return KEY_CODE_PAGE_DOWN;
        default: return 0;
        }
    default: return 0; // an unknown sequence: a key no menu takes
    }
}

void HeadlessConsole::notice(const std::string &text)
{
    // What was printed before the notice comes out before it.
    pass_output();
    if (out) {
        fflush(out);
        std::fprintf(stderr, "tarnwick: %s\n", text.c_str());
    } else {
        notices += text + "\n";
    }
}

std::string HeadlessConsole::ask_bottom_line(const char *)
{
    std::string line;
    for (;;) {
        int c = next_byte();
        if (c < 0) {
            if (line.empty())
                keyboard_ended();
            return line;
        }
        if (c == '\n' || c == '\r')
            return line;
        line += static_cast<char>(c);
    }
}
