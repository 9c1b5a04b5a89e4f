// Hex dumps: the lines as hexdump -C lays them out, addressed from the
// start given, the characters shown and those shown as '.'.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/hex_dump.h"

namespace {

using Bytes = std::vector<uint8_t>;

// An empty input still gets one line, and that line is the start address. Otherwise the last line
// is the address just past the final byte: nineteen bytes from 0xfff8 end at 0x1000b.
TEST(HexDump, LinesOfSixteenFromTheStartAddress)
{
    // Rows step by sixteen from the start itself, not from a multiple of sixteen, so a dump from 5
    // opens at 00000005 and its nine bytes end at 0000000e.
    const struct {
        Bytes bytes;
        uint32_t start;
        const char *dump;
    } cases[] = {
        {{}, 0, "00000000\n"},
        {{}, 0x8000, "00008000\n"},
        {{'A'}, 0, "00000000  41                                                |A|\n00000001\n"},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 0x4000,
         "00004000  00 01 02 03 04 05 06 07  08 09 0a 0b 0c 0d 0e 0f  |................|\n00004010\n"},
        {{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'}, 0xFFF8,
         "0000fff8  30 31 32 33 34 35 36 37  38 39 61 62 63 64 65 66  |0123456789abcdef|\n"
         "00010008  67 68 69                                          |ghi|\n"
         "0001000b\n"},
        {{0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xFF, '|', '.', 0x0D}, 5,
         "00000005  1f 20 7e 7f 80 ff 7c 2e  0d                       |. ~...|..|\n0000000e\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hex_dump(c.bytes, c.start), c.dump);
}

} // namespace
