// A PC file opened to be read through from its start, in large pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

// Opens a PC file to be read, never waiting in open(): only a regular file
// is taken, and a FIFO or a device is refused unwaited for. Its size goes
// into `size`, and `regular` tells whether it is one. nullptr with errno
// set when the file cannot be opened, and with errno 0 when it is not a
// regular file.
FILE *open_pc_input(const char *path, long long &size, bool &regular);

// Owns the stream and the buffer it reads into. A file of less than 64 KB,
// which holds any disk file but snapshots and tapes, is read whole with
// one read when it is opened, and the stream gives it from memory: a look
// at its bytes and the import that follows read nothing more.
class PcSource {
public:
    // `size`: the file's size as stat() gave it, or -1 when not known (the
    // file is then read as a stream).
    PcSource(FILE *f, long long size);
    FILE *get() const { return memory ? memory.get() : file.get(); }
    explicit operator bool() const { return file != nullptr; }
    // The whole file when it was read at once, else nullptr.
    const uint8_t *whole() const { return memory ? buffer.get() : nullptr; }
    size_t whole_size() const { return held; }

private:
    static constexpr size_t BUFFER_BYTES = 64 * 1024;
    struct Closer {
        void operator()(FILE *f) const { std::fclose(f); }
    };
    // Declared first: the streams are closed before their buffer goes.
    std::unique_ptr<uint8_t[]> buffer;
    std::unique_ptr<FILE, Closer> file;
    std::unique_ptr<FILE, Closer> memory;
    size_t held = 0;
};
