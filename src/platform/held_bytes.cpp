// An image's memory: one anonymous mapping whose stretches are made
// present as they are first used.
#include "platform/held_bytes.h"

#include <sys/mman.h>

#include <new>

HeldBytes::HeldBytes(size_t n) : size(n)
{
    void *region = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED)
        throw std::bad_alloc();
    data = static_cast<uint8_t *>(region);
}

HeldBytes::~HeldBytes() { ::munmap(data, size); }

// Best effort: a kernel without the call leaves the pages to their faults.
void HeldBytes::ready(size_t at, size_t length) { ::madvise(data + at, length, MADV_POPULATE_WRITE); }
