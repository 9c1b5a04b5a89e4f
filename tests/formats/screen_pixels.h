// Test support for the screen pictures: a screen of every attribute, the
// pixels its bytes stand for by an independent decode, and a PNG decoded
// with libpng.
#pragma once

#include <png.h>

#include <array>
#include <cstdint>
#include <vector>

#include "test_pattern.h"

using Rgb = std::array<uint8_t, 3>;

// A screen whose first 256 cells hold every attribute value once, FLASH
// and BRIGHT with every ink and paper, and whose bitmap is noise.
inline Bytes test_screen(uint32_t seed)
{
    Bytes s = pattern(6912, seed);
    for (int a = 0; a < 256; ++a)
        s[static_cast<size_t>(6144 + a)] = static_cast<uint8_t>(a);
    return s;
}

// The colours by name: black, blue, red, magenta, green, cyan, yellow,
// white, at 0xD7 and, bright, at 0xFF (bright black stays black).
constexpr Rgb COLOURS[2][8] = {
    {{0, 0, 0}, {0, 0, 0xD7}, {0xD7, 0, 0}, {0xD7, 0, 0xD7}, {0, 0xD7, 0}, {0, 0xD7, 0xD7}, {0xD7, 0xD7, 0}, {0xD7, 0xD7, 0xD7}},
    {{0, 0, 0}, {0, 0, 0xFF}, {0xFF, 0, 0}, {0xFF, 0, 0xFF}, {0, 0xFF, 0}, {0, 0xFF, 0xFF}, {0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF}},
};

// The picture the screen bytes show, walked from the bitmap's side: the
// address of each byte says where its eight pixels go. FLASH cells are as
// in the first half of their period (ink shown as ink).
inline std::vector<Rgb> expected_pixels(const Bytes &s)
{
    std::vector<Rgb> px(256 * 192);
    for (unsigned addr = 0; addr < 6144; ++addr) {
        const unsigned third = addr >> 11, pixel_row = addr >> 8 & 7, char_row = addr >> 5 & 7, column = addr & 31;
        const unsigned y = third * 64 + char_row * 8 + pixel_row;
        const uint8_t attr = s[6144 + (y / 8) * 32 + column];
        const bool bright = attr & 0x40;
        for (unsigned bit = 0; bit < 8; ++bit) {
            const bool set = s[addr] & (0x80 >> bit);
            px[y * 256 + column * 8 + bit] = COLOURS[bright][set ? attr & 7 : attr >> 3 & 7];
        }
    }
    return px;
}

// The PNG decoded by libpng as RGB; empty when libpng cannot read it or
// it is not 256x192.
inline std::vector<Rgb> decoded(const Bytes &png)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        return {};
    image.format = PNG_FORMAT_RGB;
    if (image.width != 256 || image.height != 192) {
        png_image_free(&image);
        return {};
    }
    std::vector<Rgb> px(256 * 192);
    if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr))
        return {};
    return px;
}

