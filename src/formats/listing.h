// A tokenised BASIC program as its text listing, written as it is read.
#pragma once

#include <cstdint>

#include "core/byte_stream.h"

// How a listing ended. Whatever was written before an error stays written.
struct ListingResult {
    enum Error { None, LineNumber, Source, Sink } error = None;
    unsigned line = 0; // LineNumber: the number above 9999 that was read
};

// list_basic: reads program lines from `program` until `length` bytes are
// read (a line that ends on the end-of-variables byte 0x80 ends the
// program sooner) and writes their listing to `text`: keywords spelled
// out, the values of the hidden numbers in place of the digits, other
// codes as ^XX escapes, each line ended by 0x0A. Source: the program gave
// no byte where one was needed; Sink: the text could not be written.
ListingResult list_basic(ByteSource &program, uint32_t length, ByteSink &text);
