// Screens as half blocks: each cell's two colours against an independent
// decode of the screen, at full width and scaled down, FLASH and BRIGHT
// included; the number of rows for a width; what is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/half_blocks.h"
#include "screen_pixels.h"

namespace {

struct Cell {
    Rgb upper, lower;
    bool operator==(const Cell &) const = default;
};

// The picture read back: rows of cells, each the colours in force at its
// half block. Fails the test on anything but colour settings, half blocks
// and the reset that ends each row.
std::vector<std::vector<Cell>> cells_of(const std::string &text)
{
    std::vector<std::vector<Cell>> rows(1);
    Rgb fg{}, bg{};
    size_t at = 0;
    while (at < text.size()) {
        if (text.compare(at, 3, "\xE2\x96\x80") == 0) {
            rows.back().push_back({fg, bg});
            at += 3;
        } else if (text.compare(at, 5, "\x1B[0m\n") == 0) {
            rows.emplace_back();
            at += 5;
        } else {
            unsigned layer = 0, r = 0, g = 0, b = 0;
            int used = 0;
            if (std::sscanf(text.c_str() + at, "\x1B[%u;2;%u;%u;%um%n", &layer, &r, &g, &b, &used) != 4 ||
                (layer != 38 && layer != 48)) {
                ADD_FAILURE() << "unexpected text at " << at;
                return {};
            }
            (layer == 38 ? fg : bg) = Rgb{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
            at += static_cast<size_t>(used);
        }
    }
    EXPECT_TRUE(rows.back().empty()) << "the last row is not ended";
    rows.pop_back();
    return rows;
}

// At 256 columns each cell is one pixel wide, its halves pixel rows 2r
// and 2r + 1.
TEST(HalfBlocks, FullWidthCellsArePixelPairs)
{
    const Bytes s = test_screen(3);
    const auto px = expected_pixels(s);
    const auto rows = cells_of(*half_block_picture(s, 256));
    ASSERT_EQ(rows.size(), 96u);
    for (size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(rows[r].size(), 256u) << "row " << r;
        for (size_t c = 0; c < 256; ++c)
            ASSERT_EQ(rows[r][c], (Cell{px[2 * r * 256 + c], px[(2 * r + 1) * 256 + c]})) << r << ", " << c;
    }
}

// Scaled down, a cell takes the colours of the part of the screen it
// covers: at 32 columns a cell is 8x16 pixels, an attribute cell in each
// half (the bitmap clear, so the paper shows); at 64 one is 4x8 pixels,
// left or right half of an attribute cell whose left pixels are set.
TEST(HalfBlocks, ScaledCellsTakeTheColoursOfWhatTheyCover)
{
    Bytes s = test_screen(5);
    std::fill(s.begin(), s.begin() + 6144, 0);
    for (size_t a = 256; a < 768; ++a)
        s[6144 + a] = static_cast<uint8_t>(a * 7);
    const auto paper = [&](size_t cell) { return COLOURS[s[6144 + cell] >> 6 & 1][s[6144 + cell] >> 3 & 7]; };
    const auto ink = [&](size_t cell) { return COLOURS[s[6144 + cell] >> 6 & 1][s[6144 + cell] & 7]; };

    auto rows = cells_of(*half_block_picture(s, 32));
    ASSERT_EQ(rows.size(), 12u);
    for (size_t r = 0; r < 12; ++r) {
        ASSERT_EQ(rows[r].size(), 32u);
        for (size_t c = 0; c < 32; ++c)
            EXPECT_EQ(rows[r][c], (Cell{paper(2 * r * 32 + c), paper((2 * r + 1) * 32 + c)})) << r << ", " << c;
    }

    std::fill(s.begin(), s.begin() + 6144, 0xF0);
    rows = cells_of(*half_block_picture(s, 64));
    ASSERT_EQ(rows.size(), 24u);
    for (size_t r = 0; r < 24; ++r) {
        ASSERT_EQ(rows[r].size(), 64u);
        for (size_t c = 0; c < 64; ++c) {
            const Rgb shown = c % 2 ? paper(r * 32 + c / 2) : ink(r * 32 + c / 2);
            EXPECT_EQ(rows[r][c], (Cell{shown, shown})) << r << ", " << c;
        }
    }
}

TEST(HalfBlocks, RowsKeepTheScreensShape)
{
    const struct {
        unsigned columns, rows;
    } cases[] = {{256, 96}, {64, 24}, {32, 12}, {80, 30}, {100, 38}, {512, 192}, {2, 1}, {1, 1}};
    for (const auto &c : cases) {
        EXPECT_EQ(half_block_rows(c.columns), c.rows) << c.columns;
        const auto rows = cells_of(*half_block_picture(test_screen(1), c.columns));
        ASSERT_EQ(rows.size(), c.rows) << c.columns;
        for (const auto &row : rows)
            EXPECT_EQ(row.size(), c.columns);
    }
}

TEST(HalfBlocks, NoPictureOfOtherSizesOrNoColumns)
{
    EXPECT_FALSE(half_block_picture(Bytes(6911), 64));
    EXPECT_FALSE(half_block_picture(Bytes(6913), 64));
    EXPECT_FALSE(half_block_picture(Bytes(6912), 0));
}

} // namespace
