// File data streams: bytes appended to or taken from a file's sector
// chain through buffer, with the progress figure at each sector boundary.
#include <cstring>

#include "disk/disk.h"
#include "platform/console.h"

int byte_to_spec(uint8_t byte, int &sectors, uint8_t *fF, uint32_t tl, uint32_t l)
{
    if (buf_pointer == SECTOR_DATA) {
        if (set_sec(fF, track, sector, 1) || set_sec(disk_FAT, track, sector, 1))
            return 1;
        if (get_sec())
            return 1;
        buffer[LINK_TRACK] = ret_track;
        buffer[LINK_SECTOR] = ret_sector;
        if (write_sector(track, sector))
            return 1;
        track = ret_track;
        sector = ret_sector;
        buf_pointer = 0;
        ++sectors;
        cprintf("\b\b\b%3u", tl ? static_cast<unsigned>(static_cast<uint32_t>((tl - l) * 100u) / tl) : 100u);
    }
    buffer[buf_pointer++] = byte;
    return 0;
}

int byte_from_spec(int &sectors, const uint8_t *fF, uint32_t &length, uint32_t orig_len)
{
    if (length == 0) {
        cputs("\nEnd of file!\nPress any key.");
        getch();
        return -1;
    }
    if (buf_pointer >= SECTOR_DATA) {
        track = buffer[LINK_TRACK];
        sector = buffer[LINK_SECTOR];
        if (track == 0 && sector == 0) {
            cputs("\nEnd of File error!\nPress any key.");
            getch();
            return -1;
        }
        // The chain may not run past the entry's sector count: such a chain
        // is corrupt, and stopping here also ends one that loops back on
        // itself, which the map alone cannot catch.
        if (sectors <= 1 || sector_used(fF, track, sector) != 1) {
            cputs("\nFile FAT is corrupt.\nPress any key.");
            getch();
            return -1;
        }
        if (load_sector(track, sector))
            return -1;
        buf_pointer = 0;
        --sectors;
        cprintf("\b\b\b%3u", orig_len ? static_cast<unsigned>(static_cast<uint32_t>((orig_len - length) * 100u) / orig_len) : 100u);
    }
    --length;
    return buffer[buf_pointer++];
}

int finish_spec_file(int &sectors, uint8_t *fF)
{
    std::memset(buffer + buf_pointer, 0, sizeof buffer - static_cast<size_t>(buf_pointer));
    if (set_sec(fF, track, sector, 1) || set_sec(disk_FAT, track, sector, 1) || write_sector(track, sector))
        return 1;
    ++sectors;
    cputs("\b\b\b100\n");
    return 0;
}
