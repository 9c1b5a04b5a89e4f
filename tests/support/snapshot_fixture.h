// Snapshot test support: known machine states, the +D/DISCiPLE, .Z80 and
// .SNA files that hold them (built here independently of the program),
// and the reference tools snapdump and snapconv run as black boxes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/volume.h"
#include "platform/memory_diskette.h"

struct Machine {
    uint8_t a = 0, f = 0, a_alt = 0, f_alt = 0;
    uint16_t bc = 0, de = 0, hl = 0, bc_alt = 0, de_alt = 0, hl_alt = 0, ix = 0, iy = 0;
    uint16_t sp = 0, pc = 0;
    uint8_t i = 0x3F, r = 0, iff = 0; // iff: IFF1 = IFF2, 0 or 1
    uint8_t border = 0;
    bool is_128 = false;
    uint8_t port = 0;         // 128K: last value written to 0x7FFD
    std::vector<uint8_t> ram; // 48K: 0x4000-0xFFFF; 128K: banks 0-7
    uint8_t im() const { return (i == 0 || i == 0x3F) ? 1 : 2; }
};

// Memory with every case the run-length scheme meets: random bytes, runs
// of all lengths, single ED bytes, ED pairs and runs, ED at page ends.
std::vector<uint8_t> sample_memory(size_t n, unsigned seed);
// A 48K or 128K machine with distinct register values and sample memory;
// BORDCR holds the border colour.
Machine sample_machine(bool is_128, unsigned seed);

// The RAM byte at an address as the machine sees it (0x4000-0xFFFF).
uint8_t &ram_at(Machine &m, uint32_t address);
// The six +D stack bytes of the machine (interrupt state, R, F, A, PC).
std::vector<uint8_t> plusd_stack_bytes(const Machine &m);
// The +D/DISCiPLE image of the machine: memory (with the port byte for
// 128K) with the six stack bytes below the machine's SP.
std::vector<uint8_t> plusd_image(const Machine &m);

// Independent .Z80 run-length encoder (a different choice of runs than
// the program's: ED runs are not cut into pairs; no end marker).
std::vector<uint8_t> test_encode(const uint8_t *data, size_t n);
// .Z80 version 1 (compressed with end marker, or raw with bit 5 clear).
std::vector<uint8_t> z80_v1(const Machine &m, bool compressed);
// .Z80 version 2 (23-byte extra header) or 3 (54), compressed blocks;
// a 48K file takes its pages in `order`; `raw` writes version 3 blocks
// of length 0xFFFF; `marked` ends each compressed block with the end
// marker, counted in its length, as some writers do.
std::vector<uint8_t> z80_v23(const Machine &m, int version, std::vector<int> order = {4, 5, 8}, bool raw = false,
                             bool marked = false);
// .Z80 version 3 with the 55-byte additional header of a 128K machine in
// hardware `mode` (7: +3), port 0x1FFD last set to `port_1ffd`.
std::vector<uint8_t> z80_v3_1ffd(const Machine &m, uint8_t mode, uint8_t port_1ffd, bool raw = false);
// 48K .SNA, the PC pushed on the stack.
std::vector<uint8_t> sna_file(const Machine &m);
// 128K .SNA: banks 5, 2 and the paged one, the PC, the paging byte, the
// TR-DOS byte, then the other banks (with bank 5 or 2 paged, the six
// others: the long form). `duplicate` fills the paged bank's second place
// in the long form instead of the bank itself.
std::vector<uint8_t> sna_128_file(const Machine &m, uint8_t trdos = 0, int duplicate = -1);
// The first n bytes of a file.
std::vector<uint8_t> cut(std::vector<uint8_t> file, size_t n);
// The offset of the length field of block `k` (from 0) of a version 2 or 3
// .Z80 file.
size_t z80_block_at(const std::vector<uint8_t> &f, int k);
// A strict reader of 128K .Z80 files of versions 2 and 3: each block's
// length taken as it stands (no end marker looked for), exactly 16384
// bytes to a page, pages 3 to 10 each once, nothing after the last block.
// Returns "" with banks 0-7 in `memory`, or what it found wrong.
std::string strict_z80_128(const std::vector<uint8_t> &f, std::vector<uint8_t> &memory);

// Writes a file of `type` along a chain of the lowest free sectors (free
// by the maps of the entries in use) and its entry (bytes 0-209); returns
// the entry.
uint8_t *put_disk_file(MemoryDiskette &disk, unsigned entry_no, uint8_t type, const char *name,
                       const std::vector<uint8_t> &data);
// A +D/DISCiPLE snapshot of the machine in entry `entry_no`.
uint8_t *put_plusd_snapshot(MemoryDiskette &disk, unsigned entry_no, const Machine &m);
// The data of a file, along its chain (as many bytes as its sectors hold).
std::vector<uint8_t> read_disk_file(MemoryDiskette &disk, const uint8_t *entry);
// The byte at an image offset of a file on the disk, along its chain.
uint8_t *image_byte(MemoryDiskette &disk, const uint8_t *entry, uint32_t offset);
// disk_FAT as the PC file import builds it: the maps of the entries in use.
void build_disk_FAT(MemoryDiskette &disk, Volume &v);

// The reference tools.
bool tool_available(const char *name);
// snapdump's fields (PC, SP, AF, ..., IFF1, IM, ULA, "128 mem") by name.
std::map<std::string, std::string> snapdump(const std::string &path);
// snapdump -m: the RAM pages it dumps into `dir`, by page number.
std::map<int, std::vector<uint8_t>> snapdump_pages(const std::string &path, const std::string &dir);
// snapconv [options] in out; true on success.
bool snapconv(const std::string &in, const std::string &out, const std::string &options = "");
std::string hex16(unsigned v);
std::string hex8(unsigned v);

// The snapshot export of entry n into the PC file `out`, its outcome as a
// number: 1 exported, 0 refused, -1 stopped, SNAPSHOT_WRITE_FAILED when
// `out` could not take the bytes.
constexpr int SNAPSHOT_WRITE_FAILED = -2;
int export_snapshot(Volume &v, unsigned n, FILE *out, uint8_t snap_type, const std::function<void(unsigned)> &figure);
