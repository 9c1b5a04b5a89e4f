// An 80x25 character screen held in memory, with the cursor rules of the
// DOS console (wrap at the right edge, scroll at the bottom).
#pragma once

#include <array>
#include <cstddef>

class ScreenBuffer {
public:
    ScreenBuffer() { clear(); }
    void clear();
    // Puts bytes as the DOS console would: '\n' starts the next line,
    // '\r' returns to column 1, '\b' steps left, others are drawn.
    void write(const char *text, size_t len);
    void put(char c) { write(&c, 1); }
    void delete_line();
    void go_to(int x, int y);
    int x() const { return cx + 1; }
    int y() const { return cy + 1; }
    char at(int x, int y) const;

private:
    void line_feed();
    // Drops row r (0-based); the rows below move up and the last is blank.
    void remove_row(int r);
    // Puts n drawn bytes at the cursor, all on its row, and moves on.
    void draw(const char *text, size_t n);
    std::array<std::array<char, 80>, 25> cells;
    int cx = 0, cy = 0;
};
