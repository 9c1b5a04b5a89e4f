// The small byte source and sink the streaming codecs read and write
// through, and their forms over bytes in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Where a codec takes its input from, one byte at a time.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Whether the input has bytes left by its own count (a stored file's
    // length); an input without one says true until next() gives -1.
    virtual bool more() const = 0;
    // The next byte, or -1 when there is none: the input ended or could
    // not be read (the source knows which and has said so).
    virtual int next() = 0;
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

// Bytes in memory as a source: more() until the last has been taken.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::span<const uint8_t> bytes) : data(bytes) {}
    bool more() const override { return at < data.size(); }
    int next() override { return at < data.size() ? data[at++] : -1; }
    size_t taken() const { return at; }

private:
    std::span<const uint8_t> data;
    size_t at = 0;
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
