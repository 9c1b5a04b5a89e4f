// Main-menu item 1: the directory listing.
#pragma once

#include "core/volume.h"

// Lists the directory two entries to a line, pausing after each full
// screen, and the free space. 1 when done, -1 when a read failed (told).
int cat_disk(Volume &v);
