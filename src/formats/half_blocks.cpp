// Screens as rows of coloured half blocks for a terminal.
#include "formats/half_blocks.h"

#include <algorithm>
#include <array>
#include <vector>

#include "formats/screen_png.h"

namespace {

constexpr char UPPER_HALF[] = "\xE2\x96\x80"; // U+2580 in UTF-8
constexpr char RESET_LINE[] = "\x1B[0m\n";

// "\e[38;2;R;G;Bm" for the foreground (`layer` 38) or the background (48).
void set_colour(std::string &out, int layer, uint8_t entry)
{
    const std::array<uint8_t, 3> rgb = screen_colour(entry);
    out += "\x1B[" + std::to_string(layer) + ";2;" + std::to_string(rgb[0]) + ';' + std::to_string(rgb[1]) + ';' +
           std::to_string(rgb[2]) + 'm';
}

} // namespace

unsigned half_block_rows(unsigned columns)
{
    // columns x HEIGHT / WIDTH pixel rows, two a character row, rounded.
    const unsigned long halves = 2ul * screen::WIDTH;
    return std::max(1u, static_cast<unsigned>((columns * static_cast<unsigned long>(screen::HEIGHT) + halves / 2) / halves));
}

std::optional<std::string> half_block_picture(std::span<const uint8_t> screen_bytes, unsigned columns)
{
    const std::optional<std::vector<uint8_t>> pixels = screen_pixels(screen_bytes);
    if (!pixels || columns == 0)
        return std::nullopt;
    const unsigned long halves = 2ul * half_block_rows(columns);
    // The pixel nearest the middle of cell part `i` of `n` across `size` pixels.
    auto nearest = [](unsigned long i, unsigned long n, unsigned long size) { return (2 * i + 1) * size / (2 * n); };
    std::string out;
    for (unsigned long half = 0; half < halves; half += 2) {
        const size_t top = nearest(half, halves, screen::HEIGHT) * screen::WIDTH;
        const size_t bottom = nearest(half + 1, halves, screen::HEIGHT) * screen::WIDTH;
        int fg = -1, bg = -1; // the colours in force on the row, none at its start
        for (unsigned c = 0; c < columns; ++c) {
            const size_t x = nearest(c, columns, screen::WIDTH);
            const uint8_t upper = (*pixels)[top + x], lower = (*pixels)[bottom + x];
            if (upper != fg)
                set_colour(out, 38, upper);
            if (lower != bg)
                set_colour(out, 48, lower);
            fg = upper;
            bg = lower;
            out += UPPER_HALF;
        }
        out += RESET_LINE;
    }
    return out;
}
