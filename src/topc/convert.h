// The conversions of a file's data to PC form, run by the copy frame.
#pragma once

#include <cstdint>
#include <cstdio>

#include "disk/format.h"

// Results of a conversion.
enum : int {
    CONVERT_DONE = 0,
    CONVERT_STOP = -1,         // a read or format error, already reported
    CONVERT_WRITE_FAILED = -2, // the PC file could not be written; errno says why
};

// A file's data stream as byte_from_spec takes it: the sector count, the
// file's own map, the bytes still to read, and the total for the figure.
struct spec_stream {
    int sectors;
    uint8_t sector_list[MAP_BYTES];
    uint32_t file_length;
    uint32_t tot_length;
};

// The next data byte, or -1 (already reported).
int next_byte(spec_stream &in);

// The BASIC program as a text listing, one line per program line; the
// variables area is not read.
int list_basic(FILE *out, spec_stream &in);
// Code and opentype bytes: raw, as text, or as Astrum source.
int copy_code(FILE *out, spec_stream &in, bool is_text, bool is_astrum);
