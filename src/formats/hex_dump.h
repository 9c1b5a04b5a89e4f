// A hex and character dump of bytes, in the habit of `hexdump -C`.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Lines of 16 bytes, each "AAAAAAAA  hh hh hh hh hh hh hh hh  hh hh hh hh
// hh hh hh hh  |cccccccccccccccc|": the address of its first byte in 8
// hex digits, the first line's `start`; the bytes in hex, a gap after the
// eighth; the bytes as characters, '.' for those outside ASCII 32 to 126.
// A last line gives the address after the last byte.
std::string hex_dump(std::span<const uint8_t> bytes, uint32_t start);
