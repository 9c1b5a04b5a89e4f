// Headless console: keys as bytes (ESC [ A..D arrows, ESC [ H/F/5~/6~
// Home/End/PgUp/PgDn, ESC O Q then a line for F2, a lone ESC Escape),
// output mirrored byte for byte, form feed for a cleared screen.
#include "console/headless_console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/stop_signals.h"

HeadlessConsole::HeadlessConsole(int fd, FILE *o) : key_fd(fd), out(o) {}

HeadlessConsole::HeadlessConsole(std::string k) : keys(std::move(k)) {}

void HeadlessConsole::write(const char *text, size_t len)
{
    screen.write(text, len);
    if (out) {
        fwrite(text, 1, len, out);
    } else {
        printed.append(text, len);
    }
}

void HeadlessConsole::clear_screen()
{
    screen.clear();
    if (out) {
        fputc('\f', out);
    } else {
        printed += '\f';
    }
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
    if (key_fd < 0)
        return key_pos < keys.size() ? static_cast<unsigned char>(keys[key_pos++]) : -1;
    unsigned char c;
    for (;;) {
        if (int sig = stop_signal())
            throw StopRequested{sig};
        // Wait for a key or a stop signal, whichever comes first.
        pollfd fds[2] = {{key_fd, POLLIN, 0}, {stop_signal_fd(), POLLIN, 0}};
        if (::poll(fds, fds[1].fd >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (fds[0].revents & POLLNVAL)
            return -1; // no standard input at all
        if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        ssize_t n = ::read(key_fd, &c, 1);
        if (n == 1)
            return c;
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        return -1;
    }
}

void HeadlessConsole::unread_byte(int c) { pushed_back = c; }

uint16_t HeadlessConsole::read_key()
{
    int c = next_byte();
    if (c < 0)
        throw KeyboardEnded{};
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

void HeadlessConsole::refresh()
{
    if (out)
        fflush(out);
}

void HeadlessConsole::notice(const std::string &text)
{
    // What was printed before the notice comes out before it.
    refresh();
    if (out)
        std::fprintf(stderr, "tarnwick: %s\n", text.c_str());
    else
        notices += text + "\n";
}

std::string HeadlessConsole::ask_bottom_line(const char *)
{
    std::string line;
    for (;;) {
        int c = next_byte();
        if (c < 0) {
            if (line.empty())
                throw KeyboardEnded{};
            return line;
        }
        if (c == '\n' || c == '\r')
            return line;
        line += static_cast<char>(c);
    }
}
