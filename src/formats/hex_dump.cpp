// Hex and character dumps, 16 bytes a line.
#include "formats/hex_dump.h"

#include <cstdio>

namespace {
constexpr size_t LINE = 16;
}

std::string hex_dump(std::span<const uint8_t> bytes, uint32_t start)
{
    std::string out;
    char field[16];
    size_t at = 0;
    for (; at < bytes.size(); at += LINE) {
        std::snprintf(field, sizeof field, "%08lx ", static_cast<unsigned long>(start) + at);
        out += field;
        std::string chars;
        for (size_t i = 0; i < LINE; ++i) {
            // Bytes 0 and 8 get an extra space, which with the address's own makes the double gap.
            if (i % 8 == 0)
                out += ' ';
            // Past the end, three blanks stand for each missing byte, keeping the character column
            // aligned.
            if (at + i < bytes.size()) {
                const uint8_t b = bytes[at + i];
                std::snprintf(field, sizeof field, "%02x ", b);
                out += field;
                chars += b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.';
            } else
                out += "   ";
        }
        out += " |" + chars + "|\n";
    }
    // The size is used because `at` has been rounded up: 20 bytes from 0 end at 00000014, but `at`
    // is 32. Empty input gives this line alone.
    std::snprintf(field, sizeof field, "%08lx\n", static_cast<unsigned long>(start) + bytes.size());
    return out + field;
}
