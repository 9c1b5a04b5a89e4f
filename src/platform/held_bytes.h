// Memory that holds a whole disk image while it is open.
#pragma once

#include <cstddef>
#include <cstdint>

// Not zeroed by the program, and taken from the system a stretch at a
// time: a byte counts once it has been set, and every byte is set only in
// a stretch made ready first, so a command that reads a few stretches (a
// listing) holds only those.
class HeldBytes {
public:
    explicit HeldBytes(size_t size);
    ~HeldBytes();
    HeldBytes(const HeldBytes &) = delete;
    HeldBytes &operator=(const HeldBytes &) = delete;
    uint8_t *get() const { return data; }
    // Makes `length` bytes at `at` ready to be set: their pages present
    // in one step rather than a page fault for each 4 KB page. Ordinary
    // pages, not a huge one: a huge page would save about 200 faults for
    // a whole 800 KB image (some 0.2 ms) and cost 2 MB of memory.
    void ready(size_t at, size_t length);

private:
    uint8_t *data;
    size_t size;
};
