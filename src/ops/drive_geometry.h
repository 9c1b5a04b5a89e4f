// The geometry a disk brings with it: the tracks and sides of its own image.
#pragma once

#include "core/volume.h"

// Takes the tracks and sides of the disk in the volume's drive (a raw
// image's by its size, a .dsk file's from its header), keeping the number
// of directory tracks. False, with the geometry unchanged, when the drive
// is empty or the map cannot name that many data tracks.
bool take_disk_geometry(Volume &v);
