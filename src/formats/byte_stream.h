// The byte source and sink the streaming codecs read and write through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Where a codec takes its input from, one byte at a time. A source hands
// its bytes over in blocks (a sector's worth, the whole input, or one
// byte); next() takes them from the block in hand without a call.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Whether the input has bytes left by its own count (a stored file's
    // length, a PC file's size).
    bool more() const { return at != end || more_after(); }
    // The next byte, or -1 when there is none: the input ended or could
    // not be read (the source knows which and has said so).
    int next() { return at != end ? *at++ : refill(); }

protected:
    // The block in hand is used up: the first byte of the next one, with
    // `at` and `end` set to the rest of it, or -1.
    virtual int refill() = 0;
    // Whether the count allows bytes beyond the block in hand.
    virtual bool more_after() const = 0;
    const uint8_t *at = nullptr, *end = nullptr;
};

// Where a codec puts its output.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // False when the bytes could not be taken (the sink knows why).
    virtual bool write(const uint8_t *bytes, size_t n) = 0;
    bool put(uint8_t b) { return write(&b, 1); }
    bool text(const char *s, size_t n) { return write(reinterpret_cast<const uint8_t *>(s), n); }
};

// Bytes in memory as a source, one block.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::span<const uint8_t> bytes) : begin(bytes.data())
    {
        at = bytes.data();
        end = bytes.data() + bytes.size();
    }
    size_t taken() const { return static_cast<size_t>(at - begin); }

protected:
    int refill() override { return -1; }
    bool more_after() const override { return false; }

private:
    const uint8_t *begin;
};

// A sink that collects the bytes in memory.
class MemorySink : public ByteSink {
public:
    bool write(const uint8_t *p, size_t n) override
    {
        bytes.insert(bytes.end(), p, p + n);
        return true;
    }
    std::vector<uint8_t> bytes;
};
