// The .SNA snapshot format: a 27-byte header, then the memory from 0x4000
// to 0xFFFF; a 48K file has its PC pushed on the machine's stack, a 128K
// one holds it after that memory, with the paging byte and its other
// banks. Read from a whole file's bytes; a 48K file written through a sink
// as the memory comes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/byte_stream.h"
#include "core/registers.h"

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
// 128K: the first 48K holds banks 5, 2 and the paged bank; then come these
// bytes and the other banks in bank order, a bank held there already left
// out.
constexpr uint32_t PC_128 = FILE_LEN;        // two bytes: the PC, not on the stack
constexpr uint32_t PORT_7FFD = FILE_LEN + 2; // the last value written to port 0x7FFD
constexpr uint32_t TRDOS = FILE_LEN + 3;     // 1: the TR-DOS ROM is paged in
constexpr uint32_t BANKS_128 = FILE_LEN + 4;
constexpr uint32_t BANK_LEN = 16384;
constexpr uint32_t MEMORY_LEN_128 = 8 * BANK_LEN; // banks 0-7
// Bank 5 or 2 paged: six banks follow (the paged one is in the first 48K
// twice); any other bank paged: five.
constexpr uint32_t FILE_LEN_128 = BANKS_128 + 5 * BANK_LEN;      // 131103
constexpr uint32_t FILE_LEN_128_LONG = BANKS_128 + 6 * BANK_LEN; // 147487
} // namespace sna

// What a .SNA header says, each field as the file stores it.
struct SnaHeader {
    SnapshotRegisters regs;
    uint8_t iff = 0; // the interrupt state: bit 2 is IFF2
    uint8_t r = 0, f = 0, a = 0;
    uint16_t sp = 0; // 48K: where the PC lies on the stack; 128K: the SP
    uint8_t im = 0, border = 0;
    bool is_128 = false;
    uint16_t pc = 0;    // 128K
    uint8_t port = 0;   // 128K: the last value written to port 0x7FFD
    uint8_t trdos = 0;  // 128K: 1 when the TR-DOS ROM is paged in

    bool operator==(const SnaHeader &) const = default;
};

// Why a .SNA file cannot be read.
enum class SnaFault : uint8_t {
    None,
    CannotHandle, // longer than a 48K file, and neither length of a 128K one
    BankMismatch, // a 128K file's length does not fit its paged bank
    TrDos,        // a 128K file with the TR-DOS ROM paged in
    EndOfFile,    // the file ends inside the header or the memory
};

// The memory bytes of a 48K or a 128K machine.
constexpr uint32_t sna_memory_len(bool is_128) { return is_128 ? sna::MEMORY_LEN_128 : sna::MEMORY_LEN; }

// Reads the header and, for a file of a 128K length, the PC and the paging
// and TR-DOS bytes after the first 48K. A 128K machine with the TR-DOS ROM
// paged in is refused.
SnaFault read_sna_header(std::span<const uint8_t> file, SnaHeader &h);
// The memory of the file whose header is `h`, sna_memory_len(h.is_128)
// bytes into `memory`: 48K as the file holds it, 128K as banks 0-7.
SnaFault read_sna_memory(std::span<const uint8_t> file, const SnaHeader &h, std::span<uint8_t> memory);
// Writes a 48K file: the header, then sna::MEMORY_LEN bytes from `memory`,
// each piece as the source gives it.
WriteResult write_sna(const SnaHeader &h, ByteSource &memory, ByteSink &out);
