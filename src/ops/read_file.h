// Reading a file off the disk as the bytes it holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/directory.h"
#include "core/volume.h"

// A file as stored: its entry's type and name, the 9-byte header of types
// 1-4 (copied from the start of the data), and the data after it.
struct StoredFile {
    uint8_t type = 0;
    std::string name; // the 10 characters, padding included
    bool has_header = false;
    std::array<uint8_t, header::SIZE> header{};
    std::vector<uint8_t> data;
};

// The length of what a file stores: the header and its length for types
// 1-4, the 32-bit length for opentype, every data byte of its sectors for
// the other kinds.
uint32_t stored_length(const EntryView &e);

enum class ReadResult {
    Read,
    NoFile, // the entry is free
    Failed, // a disk error or a damaged chain, reported
};

// read_file: the file in entry `entry_no` (from 1). The data are as long
// as the entry says: the header's length for types 1-4, the 32-bit length
// for opentype; other kinds give every data byte of their sectors.
ReadResult read_file(Volume &v, unsigned entry_no, StoredFile &file);
// read_entry_file: the same for the entry `entry_bytes` (256 bytes, which
// may lie in the volume's buffer).
ReadResult read_entry_file(Volume &v, const uint8_t *entry_bytes, StoredFile &file);
// The same, the data handed to `take` in pieces of the data of up to
// `sectors_a_piece` sectors (1 to MOST_SECTORS_A_PIECE) as they are read,
// and not kept in `file`; `take` ends the read early by answering false.
constexpr size_t MOST_SECTORS_A_PIECE = 16;
ReadResult read_entry_pieces(Volume &v, const uint8_t *entry_bytes, StoredFile &file,
                             const std::function<bool(const uint8_t *, size_t)> &take, size_t sectors_a_piece);
