// The geometry of the disk in the drive, from its back end.
#include "ops/drive_geometry.h"

#include "platform/diskette.h"

bool take_disk_geometry(Volume &v)
{
    const Diskette *disk = v.bay().disk_in(v.drive);
    // A track code holds the cylinder in bits 0-6 and the side in bit 7.
    if (!disk || disk->cylinders() > 128 || disk->heads() < 1 || disk->heads() > 2 ||
        !capacity_ok(disk->cylinders(), disk->heads(), v.geo.dir_size))
        return false;
    v.geo.tracks = static_cast<uint8_t>(disk->cylinders());
    v.geo.sides = static_cast<uint8_t>(disk->heads());
    return true;
}
