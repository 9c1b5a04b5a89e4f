// Sector allocation maps: the bit of a data sector, and the first free
// sector of the disk map.
#include "disk/disk.h"
#include "platform/console.h"

namespace {

// The map bit of a data sector, or -1 when (t, s) is not one.
int bit_of(uint8_t t, uint8_t s)
{
    if (t > tracks + 127 || t < dir_size || (t > tracks - 1 && t < 128) || s > 10 || s < 1)
        return -1;
    int linear = t >= 128 ? t - 128 + tracks : t;
    int b = (linear - dir_size) * 10 + (s - 1);
    return b < MAP_BITS ? b : -1;
}

} // namespace

int sector_used(const uint8_t *FAT, uint8_t t, uint8_t s)
{
    int b = bit_of(t, s);
    if (b < 0)
        return -1;
    return (FAT[b / 8] >> (b % 8)) & 1;
}

int set_sec(uint8_t *FAT, uint8_t t, uint8_t s, uint8_t val)
{
    int b = bit_of(t, s);
    if (b < 0)
        return 1;
    uint8_t mask = static_cast<uint8_t>(1 << (b % 8));
    if (val)
        FAT[b / 8] |= mask;
    else
        FAT[b / 8] &= static_cast<uint8_t>(~mask);
    return 0;
}

uint8_t get_sec()
{
    int whole_bytes = ((tracks * sides - dir_size) * 10) / 8;
    if (whole_bytes > MAP_BYTES)
        whole_bytes = MAP_BYTES;
    for (int i = 0; i < whole_bytes; ++i) {
        if (disk_FAT[i] == 0xFF)
            continue;
        for (int k = 0; k < 8; ++k) {
            if (disk_FAT[i] & (1 << k))
                continue;
            int b = 8 * i + k;
            ret_sector = static_cast<uint8_t>(b % 10 + 1);
            int linear = b / 10 + dir_size;
            ret_track = static_cast<uint8_t>(linear <= tracks - 1 ? linear : linear - tracks + 128);
            return 0;
        }
    }
    cputs("\nDisk is full.\nPress any key.");
    getch();
    return 1;
}
