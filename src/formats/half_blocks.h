// A Spectrum screen drawn for a terminal: Unicode upper half blocks in
// 24-bit colour, two rows of pixels a row of characters.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The rows of characters a picture `columns` cells wide takes: the
// screen's shape kept, a cell two pixels tall for one wide (at least one).
unsigned half_block_rows(unsigned columns);

// A screen of screen::SIZE bytes scaled to `columns` cells a row (from 1)
// and half_block_rows(columns) rows: each cell the colour of the pixel
// nearest the middle of its upper half as the foreground of U+2580, and of
// its lower half as the background, FLASH as in the first half of its
// period. Each row ends with the colours reset and a line feed. None when
// the bytes are not a screen's size or `columns` is 0.
std::optional<std::string> half_block_picture(std::span<const uint8_t> screen_bytes, unsigned columns);
