// The in-memory disk used by the scenario tests.
#include "platform/memory_diskette.h"

#include <cstring>

// Keeps a whole disk as one flat, zero-filled byte array and answers sector requests from it, with
// failures planted beforehand by fail_at() and fail_sector(). Reads, writes, formats and verifies
// each count themselves, then ask injected() for a planted status, and return it before any byte
// is copied or cleared. Only then do they check that the place exists, through inside(), and use
// offset() to find the bytes.
MemoryDiskette::MemoryDiskette(int c, int h)
    : cyls(c), hds(h), bytes(static_cast<size_t>(c) * h * SECTORS_PER_TRACK * SECTOR_BYTES, 0)
{
}

size_t MemoryDiskette::offset(int head, int cylinder, int sector) const
{
    // Heads alternate within a cylinder and sectors count from 1: with 2 heads, cylinder 2, head
    // 1, sector 3 starts 5 tracks and 2 sectors in.
    return ((static_cast<size_t>(cylinder) * hds + head) * SECTORS_PER_TRACK + (sector - 1)) *
           SECTOR_BYTES;
}

uint8_t *MemoryDiskette::sector_data(int track_code, int sector)
{
    // Code 0x85 gives head 1, cylinder 5.
    return bytes.data() + offset(track_code >> 7, track_code & 0x7F, sector);
}

bool MemoryDiskette::inside(int head, int cylinder, int sector) const
{
    return head >= 0 && head < hds && cylinder >= 0 && cylinder < cyls && sector >= 1 &&
           sector <= SECTORS_PER_TRACK;
}

void MemoryDiskette::fail_at(unsigned n, int status, bool from_then_on)
{
    fail_access = n;
    fail_status = status;
    fail_persist = from_then_on;
}

void MemoryDiskette::fail_sector(int head, int cylinder, int sector, int status)
{
    bad.push_back({head, cylinder, sector, status});
}

int MemoryDiskette::injected(int head, int cylinder, int sector)
{
    ++accesses;
    // Zero means no planted access; the count is already at least 1 here.
    if (fail_access && (accesses == fail_access || (fail_persist && accesses > fail_access)))
        return fail_status;
    // Sector 0, passed for whole-track work, matches a bad sector anywhere on that track. The
    // entry added first wins.
    for (const auto &b : bad)
        if (b.head == head && b.cylinder == cylinder && (sector == 0 || b.sector == sector))
            return b.status;
    return STATUS_OK;
}

int MemoryDiskette::read(int head, int cylinder, int sector, uint8_t *data)
{
    // The hook runs first, so a change it makes to the image shows in this same read.
    ++reads;
    if (on_read)
        on_read(head, cylinder, sector);
    if (int status = injected(head, cylinder, sector))
        return status;
    if (!inside(head, cylinder, sector))
        return STATUS_NOT_FOUND;
    std::memcpy(data, bytes.data() + offset(head, cylinder, sector), SECTOR_BYTES);
    return STATUS_OK;
}

int MemoryDiskette::write(int head, int cylinder, int sector, const uint8_t *data)
{
    ++writes;
    if (int status = injected(head, cylinder, sector))
        return status;
    // Protection is tested before range, so a protected disk answers STATUS_WRITE_PROTECTED even
    // for a sector it lacks.
    if (write_protected)
        return STATUS_WRITE_PROTECTED;
    if (!inside(head, cylinder, sector))
        return STATUS_NOT_FOUND;
    std::memcpy(bytes.data() + offset(head, cylinder, sector), data, SECTOR_BYTES);
    return STATUS_OK;
}

int MemoryDiskette::format_track(int head, int cylinder, const uint8_t *)
{
    ++formats;
    if (int status = injected(head, cylinder, 0))
        return status;
    if (write_protected)
        return STATUS_WRITE_PROTECTED;
    if (!inside(head, cylinder, 1))
        return STATUS_NOT_FOUND;
    std::memset(bytes.data() + offset(head, cylinder, 1), 0,
                static_cast<size_t>(SECTORS_PER_TRACK) * SECTOR_BYTES);
    return STATUS_OK;
}

int MemoryDiskette::verify(int head, int cylinder, int first, int count)
{
    ++verifies;
    if (int status = injected(head, cylinder, 0))
        return status;
    // No data is compared; a count of 0 passes.
    for (int s = first; s < first + count; ++s)
        if (!inside(head, cylinder, s))
            return STATUS_NOT_FOUND;
    return STATUS_OK;
}
