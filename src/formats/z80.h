// The .Z80 snapshot format: the main header, the additional header of
// versions 2 and 3, and the memory in blocks under a run-length scheme.
// Read from a whole file's bytes; written through a sink, with the memory
// taken from a source as it is compressed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/byte_stream.h"
#include "core/registers.h"

// The main header, then (when its PC is 0) the additional header.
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
constexpr int EXTRA_LEN = 30; // length of the rest: 23, 54 or 55
constexpr int PC2 = 32;
constexpr int HW_MODE = 34;
constexpr int PORT_7FFD = 35;
constexpr int PORT_1FFD = 86; // version 3 of 55 bytes only
constexpr int V2_EXTRA = 23;
constexpr int V3_EXTRA = 54;
constexpr int V3_EXTRA_1FFD = 55;
constexpr int V2_LEN = MAIN_LEN + 2 + V2_EXTRA; // 55
constexpr int V3_LEN = MAIN_LEN + 2 + V3_EXTRA; // 86
constexpr int V3_LEN_1FFD = MAIN_LEN + 2 + V3_EXTRA_1FFD; // 87
// Flags byte.
constexpr uint8_t FLAG_R7 = 0x01;
constexpr uint8_t FLAG_COMPRESSED = 0x20;
// Hardware modes.
constexpr uint8_t HW_48K = 0;
constexpr uint8_t HW_128K_V2 = 3;
// The +2A/+3 modes of version 3 (+3, +3 again, +2, +2A), whose port 0x1FFD
// the 55-byte header holds.
constexpr bool is_plus3_mode(uint8_t mode) { return mode == 7 || mode == 8 || mode == 12 || mode == 13; }
// Port 0x1FFD: bit 0 set pages RAM over the whole address space.
constexpr uint8_t SPECIAL_PAGING = 0x01;
// Memory: a 48K machine's 0x4000-0xFFFF, a 128K machine's banks 0-7.
constexpr uint32_t PAGE_LEN = 16384;
constexpr uint32_t MEMORY_48 = 3 * PAGE_LEN;
constexpr uint32_t MEMORY_128 = 8 * PAGE_LEN;
// Memory blocks of versions 2 and 3: length, page, data.
constexpr int BLOCK_HEAD = 3;
constexpr uint16_t UNCOMPRESSED_BLOCK = 0xFFFF; // version 3: 16384 raw bytes
constexpr uint8_t FIRST_128K_PAGE = 3;          // page 3 + n holds bank n
constexpr uint8_t ED = 0xED;
} // namespace z80

// What the headers of a .Z80 file say, each field as the file stores it.
struct Z80Header {
    SnapshotRegisters regs;
    uint8_t a = 0, f = 0;
    uint16_t pc = 0; // in versions 2 and 3 the additional header's
    uint16_t sp = 0;
    uint8_t r = 0;     // byte 11: bits 0-6 of R (writers may store all 8)
    uint8_t flags = 0; // bit 0: bit 7 of R; bits 1-3: border; bit 5: compressed
    uint8_t iff1 = 0, iff2 = 0;
    uint8_t im = 0;      // bits 0-1: the interrupt mode
    uint8_t version = 1; // 1, 2 or 3
    uint8_t hw_mode = 0; // versions 2 and 3
    uint8_t port = 0;    // 128K: the last value written to port 0x7FFD
    // Version 3 of 55 bytes: the last value written to port 0x1FFD.
    std::optional<uint8_t> port_1ffd;
    bool is_128 = false;

    bool operator==(const Z80Header &) const = default;
};

// Why a .Z80 file cannot be read.
enum class Z80Fault : uint8_t {
    None,
    HeaderCut,    // the file ends inside a header
    CannotHandle, // an additional header neither 23, 54 nor 55 bytes long
    Interface1,   // hardware with Interface 1's ROM paged in
    Samram,       // SamRam hardware
    MgtRom,       // the M.G.T. ROM paged in
    SpecialPaging, // a +2A/+3 whose port 0x1FFD turns on special paging
    EndOfFile,    // the file ends inside the memory
    CorruptData,  // a block decodes to other than its length
    CorruptPages, // a page number out of order, repeated or unknown
};

struct Z80Error {
    Z80Fault fault = Z80Fault::None;
    uint32_t produced = 0; // CorruptData: the bytes the block decoded to
    explicit operator bool() const { return fault != Z80Fault::None; }
};

// The memory bytes of a 48K or a 128K machine.
constexpr uint32_t z80_memory_len(bool is_128) { return is_128 ? z80::MEMORY_128 : z80::MEMORY_48; }

// Reads the main header and, when its PC is 0, the additional header. A
// machine with hardware that a 48K or 128K snapshot cannot hold is refused;
// a +2A/+3 is taken as 128K unless its port 0x1FFD turns on special paging.
Z80Error read_z80_header(std::span<const uint8_t> file, Z80Header &h);

// Decodes the memory after the header `h` of `file` into `memory`, which
// holds z80_memory_len(h.is_128) bytes: version 1 as one stream (raw when
// the flags say so), 48K pages 8, 4 and 5 in any order, 128K pages 3 to 10
// in order.
Z80Error read_z80_memory(std::span<const uint8_t> file, const Z80Header &h, std::span<uint8_t> memory);

// Writes version 1 for a 48K machine (the memory one compressed stream
// with the end marker) and version 2 for 128K (hardware mode 3, eight
// blocks, pages 3 to 10, each as long as its length field says, with no
// end marker), whatever version `h` was read from; the flags get the
// compressed bit. A 48K machine whose PC is 0 cannot be version 1 (that
// PC marks the longer header), so it goes out as version 2, hardware
// mode 0, pages 8, 4 and 5. The memory is taken from `memory` one block
// at a time.
WriteResult write_z80(const Z80Header &h, ByteSource &memory, ByteSink &out);

// The run-length scheme: ED ED n b is n copies of b, any other byte stands
// for itself, and 00 ED ED 00 ends the stream of a version 1 file. The
// blocks of versions 2 and 3 end where their length field says.

// How a compressed stream ends: with the end marker (version 1), or where
// its block's length ends (versions 2 and 3).
enum class StreamEnd : uint8_t { Marker, Length };

// Bytes the compressed form of n bytes can take at most: every pair of ED
// bytes doubles, and the end marker adds four.
constexpr uint32_t compressed_max(uint32_t n) { return 2 * n + 4; }

// Compresses `length` bytes into `out` (room for compressed_max(length)),
// the end marker after them when `end` says so. Returns the number of
// bytes written, marker included.
uint32_t compress_bytes(const uint8_t *data, uint32_t length, uint8_t *out, StreamEnd end);

// Decodes a block of `block_len` compressed bytes of `file` from `at` on
// into `out`, never past its end; `at` is left after the last byte taken
// (the end marker stops the block early). Exactly out.size() bytes must
// come out.
Z80Error decompress_block(std::span<const uint8_t> file, size_t &at, uint32_t block_len, std::span<uint8_t> out);
