// Spectrum screens as pixels of the palette and as PNG pictures written
// into memory with libpng, and the screen found inside a snapshot's
// memory image.
#include "formats/screen_png.h"

#include <png.h>

#include <array>

namespace {

// Palette entry n: colour n & 7 (bit 0 blue, bit 1 red, bit 2 green), at
// the bright level for n of 8 and up.
constexpr int COLOURS = screen::COLOURS;
constexpr std::array<uint8_t, 3 * COLOURS> palette()
{
    std::array<uint8_t, 3 * COLOURS> p{};
    for (int n = 0; n < COLOURS; ++n) {
        const uint8_t level = n >= 8 ? screen::BRIGHT_LEVEL : screen::NORMAL_LEVEL;
        p[3 * n] = n & 2 ? level : 0;
        p[3 * n + 1] = n & 4 ? level : 0;
        p[3 * n + 2] = n & 1 ? level : 0;
    }
    return p;
}

// Where the bitmap byte of pixel row y, columns 8c to 8c+7, lies: the
// third of the screen, then the row within the character, then the
// character row.
size_t bitmap_offset(int y, int c)
{
    return static_cast<size_t>((y & 0xC0) << 5 | (y & 0x07) << 8 | (y & 0x38) << 2 | c);
}

constexpr std::array<uint8_t, 3 * COLOURS> COLOUR_MAP = palette();

} // namespace

std::array<uint8_t, 3> screen_colour(uint8_t n)
{
    const size_t at = 3u * (n % COLOURS);
    return {COLOUR_MAP[at], COLOUR_MAP[at + 1], COLOUR_MAP[at + 2]};
}

std::optional<std::vector<uint8_t>> screen_pixels(std::span<const uint8_t> s)
{
    if (s.size() != screen::SIZE)
        return std::nullopt;
    std::vector<uint8_t> pixels(static_cast<size_t>(screen::WIDTH) * screen::HEIGHT);
    for (int y = 0; y < screen::HEIGHT; ++y)
        for (int c = 0; c < screen::WIDTH / 8; ++c) {
            const uint8_t bits = s[bitmap_offset(y, c)];
            const uint8_t attr = s[screen::BITMAP + static_cast<size_t>(y / 8 * 32 + c)];
            const int bright = attr & screen::BRIGHT ? 8 : 0;
            const uint8_t ink = static_cast<uint8_t>((attr & screen::INK) + bright);
            const uint8_t paper = static_cast<uint8_t>((attr >> screen::PAPER_SHIFT & screen::INK) + bright);
            for (int b = 0; b < 8; ++b)
                pixels[static_cast<size_t>(y * screen::WIDTH + c * 8 + b)] = bits & 0x80 >> b ? ink : paper;
        }
    return pixels;
}

std::optional<std::vector<uint8_t>> screen_png(std::span<const uint8_t> s)
{
    std::optional<std::vector<uint8_t>> pixels = screen_pixels(s);
    if (!pixels)
        return std::nullopt;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = screen::WIDTH;
    image.height = screen::HEIGHT;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = COLOURS;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, pixels->data(), 0, COLOUR_MAP.data()))
        return std::nullopt;
    std::vector<uint8_t> png(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, pixels->data(), 0, COLOUR_MAP.data()))
        return std::nullopt;
    png.resize(size);
    return png;
}

std::optional<std::span<const uint8_t>> snapshot_screen(std::span<const uint8_t> image)
{
    namespace si = snapshot_image;
    if (image.size() == si::SIZE_48K)
        return image.first(screen::SIZE);
    if (image.size() != si::SIZE_128K)
        return std::nullopt;
    const int bank = image[si::PORT] & si::SHADOW_SCREEN ? si::SHADOW_SCREEN_BANK : si::NORMAL_SCREEN_BANK;
    return image.subspan(si::BANKS + static_cast<size_t>(bank) * si::BANK, screen::SIZE);
}
