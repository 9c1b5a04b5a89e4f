// The structure of .dsk (CPCEMU) and .edsk (extended) image files, and a
// check of a file's bytes against it and against the geometry this program
// serves, made before libdsk is given the file: libdsk trusts the sizes in
// the file and reads and writes past its buffers, or without end, when
// they lie.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/diskette.h"

namespace dskfile {

// The disk information block that opens the file.
namespace disk_info {
constexpr size_t SIZE = 256;
constexpr size_t SIGNATURE = 0x00;   // the kind of file: STANDARD_SIGNATURE or EXTENDED_SIGNATURE
constexpr size_t CREATOR = 0x22;     // 14 bytes naming the program that made the file (any)
constexpr size_t TRACKS = 0x30;      // the number of cylinders in the file
constexpr size_t SIDES = 0x31;       // the number of heads in the file
constexpr size_t TRACK_SIZE = 0x32;  // standard kind: the size of every track, track-information block
                                     // included, 2 bytes little-endian (unused in the extended kind)
constexpr size_t TRACK_SIZES = 0x34; // extended kind: one byte for each track, cylinder by cylinder and
                                     // head by head within a cylinder, the track's size / 256 (0: a track
                                     // not in the file); to the end of the block
} // namespace disk_info

// The first bytes of the signature that the standard kind begins with (its
// other bytes differ from writer to writer), and the whole of the extended
// kind's.
constexpr char STANDARD_SIGNATURE[] = "MV - CPC";
constexpr char EXTENDED_SIGNATURE[] = "EXTENDED CPC DSK File\r\nDisk-Info\r\n";

// The track-information block before the data of each track in the file.
namespace track_info {
constexpr size_t SIZE = 256;
constexpr size_t SIGNATURE = 0x00;    // TRACK_SIGNATURE
constexpr size_t CYLINDER = 0x10;     // the cylinder the track is on
constexpr size_t HEAD = 0x11;         // the head that reads it
constexpr size_t SIZE_CODE = 0x14;    // the sectors' size: 128 << code bytes
constexpr size_t SECTOR_COUNT = 0x15; // the number of sectors
constexpr size_t GAP3 = 0x16;         // the gap written between sectors by a format (any)
constexpr size_t FILLER = 0x17;       // the byte a format fills sectors with (any)
constexpr size_t SECTOR_LIST = 0x18;  // SECTOR_COUNT sector-information records, in the order
                                      // of the sectors' data after the block
} // namespace track_info

constexpr char TRACK_SIGNATURE[] = "Track-Info\r\n";

// One record of a track's sector-information list.
namespace sector_info {
constexpr size_t SIZE = 8;
constexpr size_t CYLINDER = 0;    // C of the sector's ID field (any: a wrong one reads as not found)
constexpr size_t HEAD = 1;        // H of the ID field (any)
constexpr size_t SECTOR = 2;      // R, the sector number (any)
constexpr size_t SIZE_CODE = 3;   // N, the size code of the ID field
constexpr size_t STATUS1 = 4;     // the controller's status register 1 after reading it (any)
constexpr size_t STATUS2 = 5;     // status register 2 (any)
constexpr size_t DATA_LENGTH = 6; // extended kind: the bytes of data stored for the sector, 2 bytes
                                  // little-endian (unused in the standard kind)
} // namespace sector_info

// The geometry this program serves: up to 80 cylinders and 2 heads,
// SECTORS_PER_TRACK sectors of SECTOR_BYTES (size code 2) on every track.
constexpr int MAX_CYLINDERS = 80;
constexpr int MAX_HEADS = 2;
constexpr int SECTOR_SIZE_CODE = 2;
constexpr size_t TRACK_BYTES = track_info::SIZE + SECTORS_PER_TRACK * SECTOR_BYTES;

// The size of a file holding every track of `cylinders` x `heads`: the
// most that a file of that geometry can take.
constexpr size_t image_bytes(int cylinders, int heads)
{
    return disk_info::SIZE + static_cast<size_t>(cylinders) * static_cast<size_t>(heads) * TRACK_BYTES;
}

enum class Kind { Neither, Standard, Extended };

struct Check {
    Kind kind = Kind::Neither;
    // The file's geometry, once its disk information block holds.
    int cylinders = 0, heads = 0;
    // Empty when the file holds together; otherwise the field found wrong,
    // where it is, and what it holds ("disk information block: number of
    // sides is 3, not 1 or 2").
    std::string problem;
};

// Checks `size` bytes of a file: the signature, the numbers of tracks and
// sides, the track sizes against the file's size, and every track's
// information block (place, signature, sector count and size codes, and
// the extended kind's data lengths).
Check check(const uint8_t *bytes, size_t size);

} // namespace dskfile
