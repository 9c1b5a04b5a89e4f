// A PC file opened to be read through from its start, in large pieces.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

// Owns the stream and the buffer it reads into: a file of up to 64 KB,
// the most a disk file holds but for snapshots and tapes, comes in with
// one read.
class PcSource {
public:
    explicit PcSource(FILE *f);
    FILE *get() const { return file.get(); }
    explicit operator bool() const { return file != nullptr; }

private:
    static constexpr size_t BUFFER_BYTES = 64 * 1024;
    struct Closer {
        void operator()(FILE *f) const { std::fclose(f); }
    };
    // Declared first: the stream is closed before its buffer goes.
    std::unique_ptr<char[]> buffer;
    std::unique_ptr<FILE, Closer> file;
};
