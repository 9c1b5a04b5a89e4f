// Test support for the codecs: hexadecimal bytes, failing sources and sinks.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "formats/byte_stream.h"

// "00 0A f5" as bytes.
inline std::vector<uint8_t> hex(const std::string &text)
{
    std::vector<uint8_t> out;
    std::istringstream in(text);
    std::string pair;
    while (in >> pair)
        out.push_back(static_cast<uint8_t>(std::stoul(pair, nullptr, 16)));
    return out;
}

inline std::vector<uint8_t> bytes_of(const std::string &s) { return {s.begin(), s.end()}; }
inline std::string text_of(const std::vector<uint8_t> &b) { return {b.begin(), b.end()}; }

// Bytes in memory that give out after `good` of them, as a stored file's
// chain does at an unreadable sector: more() still says there are more.
class FailingSource : public ByteSource {
public:
    FailingSource(std::vector<uint8_t> b, size_t good_bytes) : bytes(std::move(b)), good(good_bytes) {}

protected:
    // A byte at a time, so that the failure comes exactly after `good`.
    int refill() override { return given < good && given < bytes.size() ? bytes[given++] : -1; }
    bool more_after() const override { return given < bytes.size(); }

private:
    std::vector<uint8_t> bytes;
    size_t good;
    size_t given = 0;
};

// A sink that takes `room` bytes and refuses the rest.
class FullSink : public MemorySink {
public:
    explicit FullSink(size_t r) : room(r) {}
    bool write(const uint8_t *p, size_t n) override
    {
        if (bytes.size() + n > room)
            return false;
        return MemorySink::write(p, n);
    }

private:
    size_t room;
};
