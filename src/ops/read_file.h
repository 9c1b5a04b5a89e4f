// Reading a file off the disk as the bytes it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/directory.h"
#include "core/volume.h"
#include "formats/disk_file.h"

// The length of what a file stores: the header and its length for types
// 1-4, the 32-bit length for opentype, every data byte of its sectors for
// the other kinds.
uint32_t stored_length(const EntryView &e);

enum class ReadResult {
    Read,
    NoFile, // the entry is free
    Failed, // a disk error or a damaged chain, reported
};

// read_file: the file in entry `entry_no` (from 1), its data as they run
// along the chain and as long as stored_length says: the header and the
// header's length for types 1-4, the 32-bit length for opentype, every
// data byte of their sectors for the other kinds.
ReadResult read_file(Volume &v, unsigned entry_no, DiskFile &file);
// read_entry_file: the same for the entry `entry_bytes` (256 bytes, which
// may lie in the volume's buffer).
ReadResult read_entry_file(Volume &v, const uint8_t *entry_bytes, DiskFile &file);
// The same, the data (the header of types 1-4 included) handed to `take`
// in pieces of the data of up to `sectors_a_piece` sectors (1 to
// MOST_SECTORS_A_PIECE) as they are read, and not kept in `file`; `take`
// ends the read early by answering false.
constexpr size_t MOST_SECTORS_A_PIECE = 16;
ReadResult read_entry_pieces(Volume &v, const uint8_t *entry_bytes, DiskFile &file,
                             const std::function<bool(const uint8_t *, size_t)> &take, size_t sectors_a_piece);
