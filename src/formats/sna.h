// The 48K .SNA snapshot format: a 27-byte header, then the memory from
// 0x4000 to 0xFFFF, with the PC pushed on the machine's stack. Read from a
// whole file's bytes; written through a sink as the memory comes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/memory_stream.h"
#include "formats/registers.h"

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
constexpr uint32_t MEMORY_LEN = 49152;
constexpr uint32_t FILE_LEN = HEADER_LEN + MEMORY_LEN;
} // namespace sna

// What a .SNA header says, each field as the file stores it.
struct SnaHeader {
    SnapshotRegisters regs;
    uint8_t iff = 0; // the interrupt state: bit 2 is IFF2
    uint8_t r = 0, f = 0, a = 0;
    uint16_t sp = 0; // where the PC lies on the stack
    uint8_t im = 0, border = 0;

    bool operator==(const SnaHeader &) const = default;
};

// Why a .SNA file cannot be read.
enum class SnaFault : uint8_t {
    None,
    TooLong,   // longer than a 48K file: a 128K one, whose PC is not on the stack
    EndOfFile, // the file ends inside the header or the memory
};

SnaFault read_sna_header(std::span<const uint8_t> file, SnaHeader &h);
// The memory after the header: sna::MEMORY_LEN bytes into `memory`.
SnaFault read_sna_memory(std::span<const uint8_t> file, std::span<uint8_t> memory);
// Writes the header, then sna::MEMORY_LEN bytes from `memory`, each piece
// as the source gives it.
WriteResult write_sna(const SnaHeader &h, ByteSource &memory, ByteSink &out);
