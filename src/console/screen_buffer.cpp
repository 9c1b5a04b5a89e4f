// The in-memory screen behind the headless console.
#include "console/screen_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "console/console.h"

namespace {

// The length of the run at `text` (at most `n` bytes) that is drawn as it
// stands: up to the first byte the screen acts on ('\n', '\r', '\b', '\a')
// or a zero byte (drawn as a blank).
size_t drawn_run(const char *text, size_t n)
{
    size_t i = 0;
    // Eight bytes at a time while none of them is below 0x0E, as every
    // byte that ends a run is; from a word that holds one, bytewise.
    constexpr uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, text + i, 8);
        if ((w - 0x0E * ones) & ~w & highs)
            break;
    }
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x0E && (c == '\n' || c == '\r' || c == '\b' || c == '\a' || c == '\0'))
            break;
    }
    return i;
}

} // namespace

void ScreenBuffer::clear()
{
    for (auto &row : cells)
        row.fill(' ');
    cx = cy = 0;
}

void ScreenBuffer::remove_row(int r)
{
    std::copy(cells.begin() + r + 1, cells.end(), cells.begin() + r);
    cells[SCREEN_ROWS - 1].fill(' ');
}

void ScreenBuffer::line_feed()
{
    if (cy < SCREEN_ROWS - 1)
        ++cy;
    else
        remove_row(0);
}

void ScreenBuffer::draw(const char *text, size_t n)
{
    std::memcpy(cells[cy].data() + cx, text, n);
    cx += static_cast<int>(n);
    if (cx == SCREEN_COLS) {
        cx = 0;
        line_feed();
    }
}

void ScreenBuffer::write(const char *text, size_t len)
{
    const char *const end = text + len;
    while (text != end) {
        switch (*text) {
        case '\n':
            cx = 0;
            line_feed();
            break;
        case '\r': cx = 0; break;
        case '\b': {
            // A run of them at once (a progress figure steps back over
            // the last).
            const char *const from = text;
            while (text != end && *text == '\b')
                ++text;
            const auto back = text - from;
            cx = back >= cx ? 0 : cx - static_cast<int>(back);
            continue;
        }
        case '\a': break;
        // A zero byte shows as a blank, as on the DOS screen.
        case '\0': draw(" ", 1); break;
        default: {
            // The drawn bytes up to the next of the bytes above or the
            // row's end go in as one run.
            const size_t room = static_cast<size_t>(SCREEN_COLS - cx);
            const size_t n = drawn_run(text, std::min(room, static_cast<size_t>(end - text)));
            draw(text, n);
            text += n;
            continue;
        }
        }
        ++text;
    }
}

void ScreenBuffer::delete_line() { remove_row(cy); }

void ScreenBuffer::go_to(int x, int y)
{
    if (x < 1 || x > SCREEN_COLS || y < 1 || y > SCREEN_ROWS)
        return;
    cx = x - 1;
    cy = y - 1;
}

char ScreenBuffer::at(int x, int y) const
{
    if (x < 1 || x > SCREEN_COLS || y < 1 || y > SCREEN_ROWS)
        return ' ';
    return cells[y - 1][x - 1];
}
