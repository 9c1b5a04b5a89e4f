// Memory that holds a whole disk image while it is open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Not zeroed by the program: a byte counts once it has been set, and
// every byte is set only in a stretch made ready first.
class HeldBytes {
public:
    explicit HeldBytes(size_t size);
    ~HeldBytes();
    HeldBytes(const HeldBytes &) = delete;
    HeldBytes &operator=(const HeldBytes &) = delete;
    uint8_t *get() const { return data; }
    // Makes `length` bytes at `at` ready to be set (their pages present),
    // each stretch once. A command that reads only a few stretches (a
    // listing) gets ordinary pages for them. At the next stretch after
    // those the bytes move, with what was set in them, to memory that
    // asks for one huge page, where the kernel gives those to regions that
    // ask (an 800 KB image is then one page fault, not 200), and the whole
    // of it is made ready at once. Pointers from get() before then no
    // longer hold.
    void ready(size_t at, size_t length);

private:
    void move_to_huge_page();

    uint8_t *data = nullptr;
    size_t size;
    size_t mapped;
    bool moved = false;
    std::vector<std::pair<size_t, size_t>> readied;
};
