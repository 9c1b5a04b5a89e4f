// Spectrum screens (SCREEN$ bytes, or the screen inside a +D snapshot's
// memory image) as 256x192 pixels of the palette and as PNG pictures.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The screen memory: the bitmap, then one attribute byte for each 8x8 cell.
namespace screen {
constexpr int WIDTH = 256;
constexpr int HEIGHT = 192;
constexpr size_t BITMAP = 6144;
constexpr size_t ATTRIBUTES = 768;
constexpr size_t SIZE = BITMAP + ATTRIBUTES; // 6912
constexpr uint16_t ADDRESS = 16384;           // where a SCREEN$ loads
// Attribute bits.
constexpr uint8_t INK = 0x07;
constexpr int PAPER_SHIFT = 3;
constexpr uint8_t BRIGHT = 0x40;
constexpr uint8_t FLASH = 0x80;
// The palette: entries 0-7 the colours at the normal level, 8-15 the
// same at the bright level.
constexpr int COLOURS = 16;
// Colour levels of the palette.
constexpr uint8_t NORMAL_LEVEL = 0xD7;
constexpr uint8_t BRIGHT_LEVEL = 0xFF;
} // namespace screen

// The +D snapshot memory images that hold a screen.
namespace snapshot_image {
constexpr size_t BANK = 16384;
constexpr size_t SIZE_48K = 3 * BANK; // 0x4000-0xFFFF: the screen first
constexpr size_t PORT = 0;            // 128K: the last byte sent to port 0x7FFD
constexpr size_t BANKS = 1;           // 128K: banks 0 to 7 from here
constexpr size_t SIZE_128K = BANKS + 8 * BANK;
constexpr int NORMAL_SCREEN_BANK = 5;
constexpr int SHADOW_SCREEN_BANK = 7;
constexpr uint8_t SHADOW_SCREEN = 0x08; // port bit: the screen is bank 7's
} // namespace snapshot_image

// The red, green and blue of palette entry n (taken modulo 16).
std::array<uint8_t, 3> screen_colour(uint8_t n);

// The picture of a screen of screen::SIZE bytes, WIDTH x HEIGHT palette
// entries row by row (a FLASH cell as in the first half of its period,
// ink as ink); none when the bytes are not a screen's size.
std::optional<std::vector<uint8_t>> screen_pixels(std::span<const uint8_t> screen_bytes);

// The PNG file of a screen of screen::SIZE bytes (a FLASH cell as in the
// first half of its period, ink as ink); none when the bytes are not a
// screen's size.
std::optional<std::vector<uint8_t>> screen_png(std::span<const uint8_t> screen_bytes);

// The screen shown by a snapshot's memory image: of a 48K image (type 5)
// its first 6912 bytes, of a 128K image (type 9) the start of the bank the
// port byte shows. None when the image has neither size.
std::optional<std::span<const uint8_t>> snapshot_screen(std::span<const uint8_t> image);
