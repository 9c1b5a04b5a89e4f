// An image's memory: ordinary pages for the first few stretches read,
// then one mapping on a huge page boundary for the whole image.
#include "platform/held_bytes.h"

#include <sys/mman.h>

#include <cstring>
#include <new>

namespace {

constexpr size_t HUGE_PAGE = 2 * 1024 * 1024;
// The stretches made ready one by one before the bytes move: a listing
// or the copy of a few files stays in them.
constexpr size_t SMALL_STRETCHES = 3;

uint8_t *map_anonymous(size_t length)
{
    void *region = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED)
        throw std::bad_alloc();
    return static_cast<uint8_t *>(region);
}

// Best effort: a kernel without the call leaves the pages to their faults.
void populate(uint8_t *from, size_t length) { ::madvise(from, length, MADV_POPULATE_WRITE); }

} // namespace

HeldBytes::HeldBytes(size_t n) : data(map_anonymous(n)), size(n), mapped(n) {}

HeldBytes::~HeldBytes() { ::munmap(data, mapped); }

void HeldBytes::ready(size_t at, size_t length)
{
    if (moved)
        return;
    if (readied.size() == SMALL_STRETCHES) {
        move_to_huge_page();
        return;
    }
    readied.emplace_back(at, length);
    populate(data + at, length);
}

void HeldBytes::move_to_huge_page()
{
    // A mapping one huge page larger than needed holds an aligned stretch
    // of the size; the rest is given back.
    const size_t whole = (size + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE, asked = whole + HUGE_PAGE;
    uint8_t *region = map_anonymous(asked);
    const auto start = reinterpret_cast<uintptr_t>(region);
    const uintptr_t aligned = (start + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    if (aligned > start)
        ::munmap(region, aligned - start);
    if (const size_t tail = start + asked - (aligned + whole))
        ::munmap(reinterpret_cast<void *>(aligned + whole), tail);
    auto *moved_to = reinterpret_cast<uint8_t *>(aligned);
    // Best effort: without huge pages the mapping has ordinary ones.
    ::madvise(moved_to, whole, MADV_HUGEPAGE);
    populate(moved_to, size);
    for (const auto &[at, length] : readied)
        std::memcpy(moved_to + at, data + at, length);
    ::munmap(data, mapped);
    data = moved_to;
    mapped = whole;
    moved = true;
    readied.clear();
}
