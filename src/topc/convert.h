// The conversions of a file's data to PC form, run by the copy frame.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/chain.h"

// Results of a conversion.
enum : int {
    CONVERT_DONE = 0,
    CONVERT_STOP = -1,         // a read or format error, already reported
    CONVERT_WRITE_FAILED = -2, // the PC file could not be written; errno says why
};

// The BASIC program as a text listing, one line per program line; the
// variables area is not read.
int list_basic(FILE *out, ChainReader &in);
// Code and opentype bytes: raw, as text, or as Astrum source.
int copy_code(FILE *out, ChainReader &in, bool is_text, bool is_astrum);
