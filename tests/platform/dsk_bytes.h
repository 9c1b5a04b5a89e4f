// .dsk and .edsk image files made from their field layout, for the tests
// of the structure check and as fuzz seeds: every track holds sectors 1
// to 10 of 512 bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/dsk_check.h"

inline std::vector<uint8_t> dsk_image_bytes(int cylinders, int heads, bool extended, uint8_t fill = 0xE5)
{
    using namespace dskfile;
    std::vector<uint8_t> file(image_bytes(cylinders, heads), fill);
    uint8_t *info = file.data();
    std::memset(info, 0, disk_info::SIZE);
    if (extended)
        std::memcpy(info + disk_info::SIGNATURE, EXTENDED_SIGNATURE, sizeof EXTENDED_SIGNATURE - 1);
    else
        std::memcpy(info + disk_info::SIGNATURE, "MV - CPCEMU Disk-File\r\nDisk-Info\r\n", 34);
    info[disk_info::TRACKS] = static_cast<uint8_t>(cylinders);
    info[disk_info::SIDES] = static_cast<uint8_t>(heads);
    if (!extended) {
        info[disk_info::TRACK_SIZE] = TRACK_BYTES & 0xFF;
        info[disk_info::TRACK_SIZE + 1] = TRACK_BYTES >> 8;
    }
    for (int t = 0; t < cylinders * heads; ++t) {
        if (extended)
            info[disk_info::TRACK_SIZES + t] = TRACK_BYTES / 256;
        uint8_t *block = info + disk_info::SIZE + static_cast<size_t>(t) * TRACK_BYTES;
        std::memset(block, 0, track_info::SIZE);
        std::memcpy(block + track_info::SIGNATURE, TRACK_SIGNATURE, sizeof TRACK_SIGNATURE - 1);
        block[track_info::CYLINDER] = static_cast<uint8_t>(t / heads);
        block[track_info::HEAD] = static_cast<uint8_t>(t % heads);
        block[track_info::SIZE_CODE] = SECTOR_SIZE_CODE;
        block[track_info::SECTOR_COUNT] = SECTORS_PER_TRACK;
        block[track_info::GAP3] = 0x2A;
        block[track_info::FILLER] = fill;
        for (int s = 0; s < SECTORS_PER_TRACK; ++s) {
            uint8_t *record = block + track_info::SECTOR_LIST + s * sector_info::SIZE;
            record[sector_info::CYLINDER] = block[track_info::CYLINDER];
            record[sector_info::HEAD] = block[track_info::HEAD];
            record[sector_info::SECTOR] = static_cast<uint8_t>(s + 1);
            record[sector_info::SIZE_CODE] = SECTOR_SIZE_CODE;
            if (extended) {
                record[sector_info::DATA_LENGTH] = SECTOR_BYTES & 0xFF;
                record[sector_info::DATA_LENGTH + 1] = SECTOR_BYTES >> 8;
            }
        }
    }
    return file;
}
