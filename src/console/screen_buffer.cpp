// The in-memory screen behind the headless console.
#include "console/screen_buffer.h"

#include "console/console.h"

void ScreenBuffer::clear()
{
    for (auto &row : cells)
        row.fill(' ');
    cx = cy = 0;
}

void ScreenBuffer::line_feed()
{
    if (cy < SCREEN_ROWS - 1) {
        ++cy;
        return;
    }
    for (int r = 0; r < SCREEN_ROWS - 1; ++r)
        cells[r] = cells[r + 1];
    cells[SCREEN_ROWS - 1].fill(' ');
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
        case '\b':
            if (cx > 0)
                --cx;
            break;
        case '\a': break;
        default: {
            // The drawn bytes up to the next control byte or the row's end
            // go in as one run; a zero byte shows as a blank, as on the DOS
            // screen.
            char *cell = cells[cy].data() + cx;
            char *const row_end = cells[cy].data() + SCREEN_COLS;
            for (; cell != row_end && text != end; ++cell, ++text) {
                const char c = *text;
                if (c == '\n' || c == '\r' || c == '\b' || c == '\a')
                    break;
                *cell = c ? c : ' ';
            }
            cx = static_cast<int>(cell - cells[cy].data());
            if (cx == SCREEN_COLS) {
                cx = 0;
                line_feed();
            }
            continue;
        }
        }
        ++text;
    }
}

void ScreenBuffer::delete_line()
{
    for (int r = cy; r < SCREEN_ROWS - 1; ++r)
        cells[r] = cells[r + 1];
    cells[SCREEN_ROWS - 1].fill(' ');
}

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
