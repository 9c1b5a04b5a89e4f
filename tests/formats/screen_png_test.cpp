// Screens as PNG: the picture of a SCREEN$ and of a snapshot's screen,
// decoded with libpng, against a decode of the screen bytes made here,
// FLASH and BRIGHT included; the screen inside 48K and 128K images.
#include <gtest/gtest.h>

#include <png.h>

#include <array>
#include <vector>

#include "formats/screen_png.h"
#include "screen_pixels.h"

namespace {

TEST(ScreenPng, TheScreenOfASCREENIsDrawnPixelForPixel)
{
    const Bytes s = test_screen(1);
    const auto png = screen_png(s);
    ASSERT_TRUE(png);
    const auto got = decoded(*png);
    ASSERT_EQ(got.size(), 256u * 192u);
    EXPECT_TRUE(got == expected_pixels(s));
}

TEST(ScreenPng, FlashAndBrightCellsHaveTheirColours)
{
    // Cell 0: FLASH, BRIGHT, blue ink on yellow paper, top left pixel set
    // and the next clear. Cell 1: FLASH alone, white ink on red paper.
    Bytes s(6912, 0);
    s[0] = 0x80;
    s[1] = 0x01;
    s[6144] = 0x80 | 0x40 | 6 << 3 | 1;
    s[6145] = 0x80 | 2 << 3 | 7;
    const auto got = decoded(*screen_png(s));
    ASSERT_EQ(got.size(), 256u * 192u);
    EXPECT_EQ(got[0], (Rgb{0, 0, 0xFF}));
    EXPECT_EQ(got[1], (Rgb{0xFF, 0xFF, 0}));
    EXPECT_EQ(got[15], (Rgb{0xD7, 0xD7, 0xD7}));
    EXPECT_EQ(got[14], (Rgb{0xD7, 0, 0}));
}

TEST(ScreenPng, BytesOfAnotherSizeAreNoScreen)
{
    EXPECT_FALSE(screen_png(Bytes(6911)));
    EXPECT_FALSE(screen_png(Bytes(6913)));
    EXPECT_FALSE(screen_png(Bytes()));
}

TEST(SnapshotScreen, TheScreenOfEachImageIsTheBankShown)
{
    const Bytes normal = test_screen(2), shadow = test_screen(3);
    Bytes snap48 = pattern(49152, 4);
    std::copy(normal.begin(), normal.end(), snap48.begin());
    Bytes snap128 = pattern(131073, 5);
    std::copy(normal.begin(), normal.end(), snap128.begin() + 1 + 5 * 16384);
    std::copy(shadow.begin(), shadow.end(), snap128.begin() + 1 + 7 * 16384);

    struct Case {
        const char *what;
        uint8_t port;
        const Bytes &image, &screen;
    };
    for (const Case &c : {Case{"48K", 0, snap48, normal}, Case{"128K, bank 5", 0x07, snap128, normal},
                          Case{"128K, bank 7 shown", 0x08 | 0x10, snap128, shadow}}) {
        SCOPED_TRACE(c.what);
        Bytes image = c.image;
        if (image.size() == 131073)
            image[0] = c.port;
        const auto found = snapshot_screen(image);
        ASSERT_TRUE(found);
        EXPECT_TRUE(Bytes(found->begin(), found->end()) == c.screen);
        EXPECT_TRUE(decoded(*screen_png(*found)) == expected_pixels(c.screen));
    }
    EXPECT_FALSE(snapshot_screen(Bytes(49153)));
    EXPECT_FALSE(snapshot_screen(Bytes(131072)));
}

} // namespace
