// The byte source and sink the streaming codecs read and write through.
#pragma once

#include <cstddef>
#include <cstdint>

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Copies the next bytes, at least one and at most `max` (above 0), to
    // `dest` and returns how many; 0 when the source failed (and has said
    // why, where it says anything).
    virtual size_t next(uint8_t *dest, size_t max) = 0;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Takes n bytes; false when it could not.
    virtual bool put(const uint8_t *data, size_t n) = 0;
    // The largest piece to put next for the same outcome as putting its
    // bytes one at a time: the same bytes taken when the sink fails, and
    // its write-outs at the same bytes (a progress figure counted by the
    // bytes read). 1 unless the sink says more.
    virtual size_t run() const { return 1; }
};

// How a streamed write ended.
enum class WriteResult : uint8_t {
    Done,
    SourceFailed, // the memory could not be read
    SinkFailed,   // the output could not take the bytes
    NoMemory,     // no work area for the conversion
};
