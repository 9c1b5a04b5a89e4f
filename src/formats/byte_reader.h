// A codec's input one byte at a time, over a ByteSource's pieces.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/byte_stream.h"

// Takes the bytes of a source in the pieces it hands over (a sector's
// worth, or one byte) and gives them one by one.
class ByteReader {
public:
    explicit ByteReader(ByteSource &s) : source(s) {}
    // The next byte, or -1 when the source has no more (it ended, or
    // failed and has said why).
    int next() { return at < end ? piece[at++] : refill(); }
    // Bytes given so far.
    uint32_t taken() const { return given - static_cast<uint32_t>(end - at); }

private:
    int refill()
    {
        size_t n = source.next(piece, sizeof piece);
        if (n == 0)
            return -1;
        given += static_cast<uint32_t>(n);
        at = 1;
        end = n;
        return piece[0];
    }

    ByteSource &source;
    uint8_t piece[512];
    size_t at = 0, end = 0;
    uint32_t given = 0; // bytes the source has handed over
};
