// The three snapshot forms as records with named offsets: the +D/DISCiPLE
// snapshot (memory image, registers in the entry, bytes on the stack),
// the .Z80 headers and the .SNA header, and the 128K address mapping.
#pragma once

#include <cstdint>

// Sizes of the +D/DISCiPLE memory images.
constexpr uint32_t SNAP48_LEN = 49152;  // 0x4000-0xFFFF
constexpr uint32_t SNAP128_LEN = 131073; // port byte, then banks 0-7
constexpr uint32_t PAGE_LEN = 16384;
constexpr uint16_t RAM_START = 0x4000;
constexpr uint16_t BORDCR = 0x5C48; // system variable holding the border colour

// Registers saved in the directory entry of a snapshot (types 5 and 9).
namespace snap {
constexpr int IY = 220;
constexpr int IX = 222;
constexpr int DE_ALT = 224;
constexpr int BC_ALT = 226;
constexpr int HL_ALT = 228;
constexpr int F_ALT = 230;
constexpr int A_ALT = 231;
constexpr int DE = 232;
constexpr int BC = 234;
constexpr int HL = 236;
constexpr int R = 238;
constexpr int I = 239;
constexpr int SP = 240; // the machine's SP minus 6
} // namespace snap

// The six bytes at the saved stack pointer.
namespace stack {
constexpr int IFF = 0; // bit 2: interrupts enabled
constexpr int R = 1;
constexpr int F = 2;
constexpr int A = 3;
constexpr int PC = 4; // two bytes, low first
constexpr int SIZE = 6;
constexpr uint8_t IFF_ENABLED = 0x04;
} // namespace stack

// The stack bytes lie wholly in RAM when the saved SP is in this range.
constexpr uint32_t SAVED_SP_LOW = RAM_START;
constexpr uint32_t SAVED_SP_HIGH = 0x10000 - stack::SIZE;

// .Z80 file: the main header, then (when PC is 0) the additional header.
namespace z80 {
constexpr int A = 0;
constexpr int F = 1;
constexpr int BC = 2;
constexpr int HL = 4;
constexpr int PC = 6; // 0: an additional header follows
constexpr int SP = 8;
constexpr int I = 10;
constexpr int R = 11; // bits 0-6
constexpr int FLAGS = 12;
constexpr int DE = 13;
constexpr int BC_ALT = 15;
constexpr int DE_ALT = 17;
constexpr int HL_ALT = 19;
constexpr int A_ALT = 21;
constexpr int F_ALT = 22;
constexpr int IY = 23;
constexpr int IX = 25;
constexpr int IFF1 = 27;
constexpr int IFF2 = 28;
constexpr int IM = 29; // bits 0-1
constexpr int MAIN_LEN = 30;
// Additional header.
constexpr int EXTRA_LEN = 30; // length of the rest: 23 or 54
constexpr int PC2 = 32;
constexpr int HW_MODE = 34;
constexpr int PORT_7FFD = 35;
constexpr int V2_EXTRA = 23;
constexpr int V3_EXTRA = 54;
constexpr int V2_LEN = MAIN_LEN + 2 + V2_EXTRA; // 55
constexpr int V3_LEN = MAIN_LEN + 2 + V3_EXTRA; // 86
// Flags byte.
constexpr uint8_t FLAG_R7 = 0x01;
constexpr uint8_t FLAG_COMPRESSED = 0x20;
// Hardware modes.
constexpr uint8_t HW_128K_V2 = 3;
// Memory blocks of versions 2 and 3: length, page, data.
constexpr uint16_t UNCOMPRESSED_BLOCK = 0xFFFF; // version 3: 16384 raw bytes
constexpr uint8_t FIRST_128K_PAGE = 3;          // page 3 + n holds bank n
constexpr uint8_t ED = 0xED;
} // namespace z80

// .SNA file (48K): header, then 49152 bytes of memory.
namespace sna {
constexpr int I = 0;
constexpr int HL_ALT = 1;
constexpr int DE_ALT = 3;
constexpr int BC_ALT = 5;
constexpr int F_ALT = 7;
constexpr int A_ALT = 8;
constexpr int HL = 9;
constexpr int DE = 11;
constexpr int BC = 13;
constexpr int IY = 15;
constexpr int IX = 17;
constexpr int IFF = 19; // bit 2: IFF2
constexpr int R = 20;
constexpr int F = 21;
constexpr int A = 22;
constexpr int SP = 23; // the PC lies on the stack here
constexpr int IM = 25;
constexpr int BORDER = 26;
constexpr int HEADER_LEN = 27;
constexpr uint32_t FILE_LEN = HEADER_LEN + SNAP48_LEN;
} // namespace sna

// The registers that the directory entry holds, with their places in the
// .Z80 and .SNA headers (width 1 or 2 bytes).
struct RegisterPlace {
    int entry, z80, sna, width;
};
constexpr RegisterPlace entry_registers[] = {
    {snap::IY, z80::IY, sna::IY, 2},
    {snap::IX, z80::IX, sna::IX, 2},
    {snap::DE_ALT, z80::DE_ALT, sna::DE_ALT, 2},
    {snap::BC_ALT, z80::BC_ALT, sna::BC_ALT, 2},
    {snap::HL_ALT, z80::HL_ALT, sna::HL_ALT, 2},
    {snap::F_ALT, z80::F_ALT, sna::F_ALT, 1},
    {snap::A_ALT, z80::A_ALT, sna::A_ALT, 1},
    {snap::DE, z80::DE, sna::DE, 2},
    {snap::BC, z80::BC, sna::BC, 2},
    {snap::HL, z80::HL, sna::HL, 2},
    {snap::I, z80::I, sna::I, 1},
};

// Image offset of a RAM address (0x4000-0xFFFF) in a 48K image, and in a
// 128K image whose port byte is `port`.
inline uint32_t image_offset_48(uint32_t address) { return address - RAM_START; }
inline uint32_t image_offset_128(uint32_t address, uint8_t port)
{
    if (address < 0x8000)
        return address + 0x10001; // bank 5
    if (address < 0xC000)
        return address + 1; // bank 2
    return 1 + (port & 7u) * PAGE_LEN + (address - 0xC000);
}

// The interrupt mode the snapshot implies: 1 when I is 0 or 0x3F, else 2.
inline uint8_t interrupt_mode(uint8_t i) { return (i == 0 || i == 0x3F) ? 1 : 2; }
