// The packed archive layout (flag, file records, data blocks) and what
// the readers share: reading with the end-of-file report, and the decoding
// of compressed blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Byte 0 of an archive, and what stands before each further record and
// after the last one.
constexpr uint8_t PLAIN = 0, COMPRESSED = 1;
constexpr uint8_t SEPARATOR = 0x7E;
constexpr uint8_t ARCHIVE_END = 0x00;

// A file record's header: what the directory entry says of the file
// itself. Its data blocks follow, then the end mark 0x00 0x00.
namespace record {
constexpr int TYPE = 0;       // entry byte 0
constexpr int NAME = 1;       // entry bytes 1-10
constexpr int SECTORS_HI = 11; // entry bytes 11-12, high byte first
constexpr int SECTORS_LO = 12;
constexpr int AREA = 13;      // entry bytes 210-255
constexpr int HEAD_LEN = 13;  // entry bytes 0-12 come first
constexpr int SIZE = 59;
} // namespace record

// A data block's header; block_len data bytes follow. A block_len of 0 is
// the record's end mark and nothing else of the header follows it.
namespace block {
constexpr int LEN = 0;       // block_len, low byte first
constexpr int COMP_INFO = 2; // 0: stored; otherwise compressed
constexpr int SECS = 4;      // block_secs: sector images the block yields
constexpr int HEADER_SIZE = 5;
constexpr int TRAILER = 6;   // compressed: source end, destination end, count
constexpr int MAX_SECS = 32;
} // namespace block

// The buffer that holds one block: 32 sector images.
constexpr unsigned BLOCK_BUFFER = block::MAX_SECS * 512;

// Reads n bytes of the archive; false, after "End of file." through the
// error prompt, when the archive ends first or the read fails.
bool read_archive(FILE *in, void *dest, size_t n);

// Decodes the compressed block held in blocks[0 .. block_len - 1] (the
// block buffer, BLOCK_BUFFER bytes): its sector images then start at
// offset 0. False, with the buffer's contents undefined, when the trailer
// or a group would reach outside the block's bytes or the buffer.
bool decode_block(uint8_t *blocks, unsigned block_len);
