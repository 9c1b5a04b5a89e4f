// The memory an image is held in keeps every byte set in the stretches
// made ready, whatever order they came in.
#include "platform/held_bytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr size_t IMAGE = 819200, STRETCH = 40960;

uint8_t pattern(size_t at) { return static_cast<uint8_t>(at * 7 + at / 4093); }

TEST(HeldBytes, BytesSetInEachStretchStayAndEveryStretchCanBeSet)
{
    HeldBytes held(IMAGE);
    // Stretches out of order.
    const size_t order[] = {0, 5, 19, 2, 11, 1};
    for (size_t s : order) {
        held.ready(s * STRETCH, STRETCH);
        for (size_t i = s * STRETCH; i < (s + 1) * STRETCH; ++i)
            held.get()[i] = pattern(i);
    }
    for (size_t s : order)
        for (size_t i = s * STRETCH; i < (s + 1) * STRETCH; ++i)
            ASSERT_EQ(held.get()[i], pattern(i)) << "at " << i;
    // The rest is usable too once it is made ready.
    held.ready(7 * STRETCH, STRETCH);
    std::memset(held.get() + 7 * STRETCH, 0xA5, STRETCH);
    EXPECT_EQ(held.get()[8 * STRETCH - 1], 0xA5);
    EXPECT_EQ(held.get()[IMAGE - 1], pattern(IMAGE - 1));
}

} // namespace
