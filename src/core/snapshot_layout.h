// The +D/DISCiPLE snapshot (file types 5 and 9): its memory image along the
// file's chain, the registers its directory entry holds, and the six bytes
// it leaves on the Spectrum stack.
#pragma once

#include <cstdint>

#include "core/layout.h"
#include "core/registers.h"

// Sizes of the memory images.
constexpr uint32_t SNAP48_LEN = 49152;   // 0x4000-0xFFFF
constexpr uint32_t SNAP128_LEN = 131073; // port byte, then banks 0-7
constexpr uint32_t BANK_LEN = 16384;
constexpr uint16_t RAM_START = 0x4000;
constexpr uint16_t BORDCR = 0x5C48; // system variable holding the border colour

// Registers saved in the directory entry.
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

// Image offset of a RAM address (0x4000-0xFFFF) in a 48K image, and in a
// 128K image whose port byte is `port`.
inline uint32_t image_offset_48(uint32_t address) { return address - RAM_START; }
inline uint32_t image_offset_128(uint32_t address, uint8_t port)
{
    if (address < 0x8000)
        return address + 0x10001; // bank 5
    if (address < 0xC000)
        return address + 1; // bank 2
    return 1 + (port & 7u) * BANK_LEN + (address - 0xC000);
}

// The interrupt mode the snapshot implies: 1 when I is 0 or 0x3F, else 2.
inline uint8_t interrupt_mode(uint8_t i) { return (i == 0 || i == 0x3F) ? 1 : 2; }

// The registers of the entry at `e`, and the entry's fields set from them.
inline SnapshotRegisters entry_registers(const uint8_t *e)
{
    SnapshotRegisters r;
    r.iy = get16(e + snap::IY);
    r.ix = get16(e + snap::IX);
    r.de_alt = get16(e + snap::DE_ALT);
    r.bc_alt = get16(e + snap::BC_ALT);
    r.hl_alt = get16(e + snap::HL_ALT);
    r.f_alt = e[snap::F_ALT];
    r.a_alt = e[snap::A_ALT];
    r.de = get16(e + snap::DE);
    r.bc = get16(e + snap::BC);
    r.hl = get16(e + snap::HL);
    r.i = e[snap::I];
    return r;
}
inline void set_entry_registers(uint8_t *e, const SnapshotRegisters &r)
{
    put16(e + snap::IY, r.iy);
    put16(e + snap::IX, r.ix);
    put16(e + snap::DE_ALT, r.de_alt);
    put16(e + snap::BC_ALT, r.bc_alt);
    put16(e + snap::HL_ALT, r.hl_alt);
    e[snap::F_ALT] = r.f_alt;
    e[snap::A_ALT] = r.a_alt;
    put16(e + snap::DE, r.de);
    put16(e + snap::BC, r.bc);
    put16(e + snap::HL, r.hl);
    e[snap::I] = r.i;
}
