// Byte sources and sinks for the snapshot writers' tests: memory handed
// over in pieces of a chosen size, output collected in a vector, and ends
// that fail after a number of bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/byte_stream.h"

// Gives `bytes` in pieces of at most `piece` bytes; fails once `fail_at`
// bytes have been given.
class TestSource : public ByteSource {
public:
    explicit TestSource(std::vector<uint8_t> b, size_t piece_len = 509, size_t fail = SIZE_MAX)
        : bytes(std::move(b)), piece(piece_len), fail_at(fail) {}
    size_t next(uint8_t *dest, size_t max) override
    {
        if (at >= fail_at || at >= bytes.size())
            return 0;
        size_t n = std::min({max, piece, bytes.size() - at, fail_at - at});
        std::memcpy(dest, bytes.data() + at, n);
        at += n;
        ++calls;
        return n;
    }
    std::vector<uint8_t> bytes;
    size_t piece, fail_at, at = 0;
    unsigned calls = 0;
};

// Collects what it is given; refuses the put that would take it past
// `room` bytes. `puts` records each put's length.
class TestSink : public ByteSink {
public:
    explicit TestSink(size_t space = SIZE_MAX) : room(space) {}
    bool put(const uint8_t *data, size_t n) override
    {
        if (n > room - bytes.size())
            return false;
        bytes.insert(bytes.end(), data, data + n);
        puts.push_back(n);
        return true;
    }
    std::vector<uint8_t> bytes;
    std::vector<size_t> puts;
    size_t room;
};
