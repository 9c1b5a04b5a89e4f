// The directory listing as data: every entry ever used, and the free space of the disk.
#pragma once

#include <functional>

#include "core/volume.h"
#include "ops/select.h"

// One listed entry: its number, name, type byte and the type's details
// (the auto-run line, start and length), and its sector count.
struct ListedEntry {
    file_info info;
    unsigned sectors;
};

struct Listing {
    DiskError error;          // a directory read failed (reported)
    unsigned long used = 0;   // sectors of the files in use, as their entries give them
    unsigned free_kbytes = 0; // what the data area has left, in kilobytes
    // Every byte of the directory is 0xE5: a disk that a formatter for
    // another system made, not a +D/DISCiPLE disk (its entries are noise).
    bool foreign_blank = false;
};

// The free kilobytes of a disk whose files in use take `used` sectors;
// none when they claim the whole data area or more.
unsigned free_kbytes(const Geometry &g, unsigned long used);

// Walks the directory and hands each entry that was ever used (in use or
// erased with its name) to `each` as it is read, in entry order. `each`
// may wait for the user (the disk may be changed then): every entry is
// taken through load_sector, so that the change is noticed at the next
// entry. A failed read ends the listing: the entries handed over so far
// stand, and no free space is given.
Listing list_directory(Volume &v, const std::function<void(const ListedEntry &)> &each);
