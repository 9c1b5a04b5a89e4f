// The +D/DISCiPLE (MGT) disk layout: directory entries, the type-specific
// area, the file header, track codes, entry positions and map bits.
#pragma once

#include <cstdint>

// Directory entry: 256 bytes, two to a directory sector. Multi-byte values
// are little-endian except the sector count.
namespace entry {
constexpr int SIZE = 256;
constexpr int TYPE = 0;         // file type; 0 = free; kind = value & 0x1F
constexpr int NAME = 1;         // 10 bytes, padded with spaces
constexpr int NAME_LEN = 10;
constexpr int SECTORS_HI = 11;  // sector count, high byte first
constexpr int SECTORS_LO = 12;
constexpr int FIRST_TRACK = 13; // track code of the first sector
constexpr int FIRST_SECTOR = 14;
constexpr int MAP = 15;         // 195-byte sector allocation map
constexpr int AREA = 210;       // 46-byte type-specific area
constexpr int AREA_LEN = 46;
constexpr int OPEN_LEN_16 = 210; // opentype: bits 16-23 of the length
constexpr int HEADER = 211;      // types 1-4: copy of the 9-byte file header
constexpr int OPEN_LEN_24 = 211; // opentype: bits 24-31 of the length
constexpr int LENGTH = 212;      // header length field / opentype bits 0-15
constexpr int START = 214;       // start address
constexpr int PROG_LEN = 216;    // BASIC: program without variables
constexpr int AUTO_RUN = 218;    // BASIC auto-run line / code auto-run value
constexpr int REGISTERS = 220;   // snapshots: saved registers (220-241)
} // namespace entry

// File kinds (type byte & 0x1F).
enum FileKind : uint8_t {
    KIND_FREE = 0,
    KIND_BASIC = 1,
    KIND_NUMBER_ARRAY = 2,
    KIND_STRING_ARRAY = 3,
    KIND_CODE = 4,
    KIND_SNAP48 = 5,
    KIND_MICRODRIVE = 6,
    KIND_SCREEN = 7,
    KIND_SPECIAL = 8,
    KIND_SNAP128 = 9,
    KIND_OPENTYPE = 10,
    KIND_EXECUTE = 11,
    KIND_SUBDIRECTORY = 12,
    KIND_CREATE = 13,
};
constexpr uint8_t KIND_MASK = 0x1F;

// The 9-byte header at the start of the data of files of types 1 to 4.
namespace header {
constexpr int SIZE = 9;
constexpr int TYPE = 0;     // file type - 1
constexpr int LENGTH = 1;   // length of the data after the header
constexpr int START = 3;    // start address
constexpr int PROG_LEN = 5; // BASIC: program without variables; code: 0
constexpr int AUTO_RUN = 7; // BASIC auto-run line (0xFFFF none); code value
} // namespace header

// A data sector: 510 bytes of data, then the link to the next sector.
constexpr int SECTOR_DATA = 510;
constexpr int LINK_TRACK = 510;
constexpr int LINK_SECTOR = 511;

constexpr int MAP_BYTES = 195;
constexpr int MAP_BITS = MAP_BYTES * 8;
constexpr int ENTRIES_PER_TRACK = 20;
constexpr uint8_t SIDE_BIT = 0x80; // track code bit 7: side 1
constexpr uint8_t MSDOS_MARK = 0xEB;

inline uint16_t get16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline void put16(uint8_t *p, unsigned v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Where entry n (1-based) lies: its track code, sector, and byte offset
// in the sector.
inline uint8_t entry_track(unsigned n) { return static_cast<uint8_t>((n - 1) / 20); }
inline uint8_t entry_sector(unsigned n) { return static_cast<uint8_t>(((n - 1) / 2) % 10 + 1); }
inline unsigned entry_offset(unsigned n) { return 256 * ((n - 1) % 2); }

// Fields of an entry at `e` (its first byte).
inline unsigned entry_sectors(const uint8_t *e) { return e[entry::SECTORS_HI] << 8 | e[entry::SECTORS_LO]; }
inline void set_entry_sectors(uint8_t *e, unsigned n)
{
    e[entry::SECTORS_HI] = static_cast<uint8_t>(n >> 8);
    e[entry::SECTORS_LO] = static_cast<uint8_t>(n);
}
// The 32-bit opentype length: bytes 212, 213, 210, 211, low to high.
inline uint32_t opentype_length(const uint8_t *e)
{
    return static_cast<uint32_t>(e[entry::LENGTH]) | static_cast<uint32_t>(e[entry::LENGTH + 1]) << 8 |
           static_cast<uint32_t>(e[entry::OPEN_LEN_16]) << 16 |
           static_cast<uint32_t>(e[entry::OPEN_LEN_24]) << 24;
}
inline void set_opentype_length(uint8_t *e, uint32_t len)
{
    e[entry::LENGTH] = static_cast<uint8_t>(len);
    e[entry::LENGTH + 1] = static_cast<uint8_t>(len >> 8);
    e[entry::OPEN_LEN_16] = static_cast<uint8_t>(len >> 16);
    e[entry::OPEN_LEN_24] = static_cast<uint8_t>(len >> 24);
}
