// The run-length scheme of .Z80 memory blocks: the encoder, the block
// compressor that reads a snapshot's image from the disk, and the decoder
// that reads a block from a PC file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/chain.h"

// Bytes the compressed form of n bytes can take at most: every pair of ED
// bytes doubles, and the end marker adds four.
constexpr uint32_t compressed_max(uint32_t n) { return 2 * n + 4; }
// The work area compress_block needs for a block of n bytes: the
// compressed block, followed by the n bytes read.
constexpr uint32_t compress_area(uint32_t n) { return compressed_max(n) + n; }

// Compresses `length` bytes into `out` (room for compressed_max(length))
// and ends the block with the end marker 00 ED ED 00. Returns the number
// of bytes written, marker included.
uint32_t compress_bytes(const uint8_t *data, uint32_t length, uint8_t *out);

// Reads the next `length` bytes of the file through the reader and
// compresses them into `comp_buff` (room for
// compress_area(length)). Returns the block's length, marker included, or
// 0 when a read failed (the reason has been shown).
uint32_t compress_block(uint8_t *comp_buff, uint32_t length, ChainReader &in);

// Decodes `block_len` compressed bytes of `input` into `block_point`,
// which holds `final_len` bytes and is never written past. Returns 0 when
// exactly `final_len` bytes came out; otherwise 1 after printing why
// (without waiting for a key).
int decompress_block(FILE *input, uint32_t block_len, uint8_t *block_point, uint32_t final_len);
