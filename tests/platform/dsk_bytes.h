// .dsk and .edsk image files made from their field layout, for the tests
// of the structure check and as fuzz seeds: every track holds sectors 1
// to 10 of 512 bytes, or another layout (`sectors` of 128 << `size_code`
// bytes) for a disk made for another system.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/dsk_check.h"

// Builds an image in memory: one disk information block, then the tracks in file order, a track
// information block before the sector data of its track. The whole buffer starts as filler and
// only the two kinds of block are written over it, so the sector data keeps the fill byte. With
// the default layout the result is meant to pass check(), and the tests then change single fields
// in it.
inline std::vector<uint8_t> dsk_image_bytes(int cylinders, int heads, bool extended, uint8_t fill = 0xE5,
                                            int sectors = SECTORS_PER_TRACK,
                                            uint8_t size_code = dskfile::SECTOR_SIZE_CODE)
{
    using namespace dskfile;
    // For the default layout this is 256 + 10 x (128 << 2) = 5376 bytes.
    const size_t track_bytes = track_info::SIZE + static_cast<size_t>(sectors) * (size_t{128} << size_code);
    std::vector<uint8_t> file(disk_info::SIZE + static_cast<size_t>(cylinders * heads) * track_bytes, fill);
    uint8_t *info = file.data();
    // Zeroes matter here: in an extended file, the size table entries past the last track must be
    // 0.
    std::memset(info, 0, disk_info::SIZE);
    if (extended)
        std::memcpy(info + disk_info::SIGNATURE, EXTENDED_SIGNATURE, sizeof EXTENDED_SIGNATURE - 1);
    else
        std::memcpy(info + disk_info::SIGNATURE, "MV - CPCEMU Disk-File\r\nDisk-Info\r\n", 34);
    info[disk_info::TRACKS] = static_cast<uint8_t>(cylinders);
    info[disk_info::SIDES] = static_cast<uint8_t>(heads);
    if (!extended) {
        // The standard kind has one size for all tracks, low byte first: 5376 is 0x1500, stored as
        // 0x00, 0x15.
        info[disk_info::TRACK_SIZE] = static_cast<uint8_t>(track_bytes & 0xFF);
        info[disk_info::TRACK_SIZE + 1] = static_cast<uint8_t>(track_bytes >> 8);
    }
    for (int t = 0; t < cylinders * heads; ++t) {
        // The extended kind has one byte a track, in units of 256 bytes: 5376 / 256 = 21. The
        // track size must be a multiple of 256, or the division drops the rest.
        if (extended)
            info[disk_info::TRACK_SIZES + t] = static_cast<uint8_t>(track_bytes / 256);
        uint8_t *block = info + disk_info::SIZE + static_cast<size_t>(t) * track_bytes;
        std::memset(block, 0, track_info::SIZE);
        std::memcpy(block + track_info::SIGNATURE, TRACK_SIGNATURE, sizeof TRACK_SIGNATURE - 1);
        // The heads alternate within a cylinder: with two heads, track 3 is cylinder 1, head 1.
        block[track_info::CYLINDER] = static_cast<uint8_t>(t / heads);
        block[track_info::HEAD] = static_cast<uint8_t>(t % heads);
        block[track_info::SIZE_CODE] = size_code;
        block[track_info::SECTOR_COUNT] = static_cast<uint8_t>(sectors);
        block[track_info::GAP3] = 0x2A;
        block[track_info::FILLER] = fill;
        for (int s = 0; s < sectors; ++s) {
            uint8_t *record = block + track_info::SECTOR_LIST + s * sector_info::SIZE;
            record[sector_info::CYLINDER] = block[track_info::CYLINDER];
            record[sector_info::HEAD] = block[track_info::HEAD];
            record[sector_info::SECTOR] = static_cast<uint8_t>(s + 1);
            record[sector_info::SIZE_CODE] = size_code;
            // Only the extended kind states a length for the sector data, low byte first; in a
            // standard file these two bytes stay 0.
            if (extended) {
                const unsigned length = 128u << size_code;
                record[sector_info::DATA_LENGTH] = static_cast<uint8_t>(length & 0xFF);
                record[sector_info::DATA_LENGTH + 1] = static_cast<uint8_t>(length >> 8);
            }
        }
    }
    return file;
}
