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

void ScreenBuffer::put(char c)
{
    switch (c) {
    case '\n':
        cx = 0;
        line_feed();
        return;
    case '\r':
        cx = 0;
        return;
    case '\b':
        if (cx > 0)
            --cx;
        return;
    case '\a':
        return;
    default:
        // A zero byte shows as a blank, as on the DOS screen.
        cells[cy][cx] = c ? c : ' ';
        if (++cx == SCREEN_COLS) {
            cx = 0;
            line_feed();
        }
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
