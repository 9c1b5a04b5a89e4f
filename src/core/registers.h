// The Z80 registers that every snapshot form (the +D/DISCiPLE entry, .Z80,
// .SNA) stores as they are.
#pragma once

#include <cstdint>

struct SnapshotRegisters {
    uint16_t bc = 0, de = 0, hl = 0;
    uint16_t bc_alt = 0, de_alt = 0, hl_alt = 0;
    uint16_t ix = 0, iy = 0;
    uint8_t a_alt = 0, f_alt = 0;
    uint8_t i = 0;

    bool operator==(const SnapshotRegisters &) const = default;
};
