// Erasing a file: its type byte set to 0, everything else left for an undelete.
#pragma once

#include <functional>

#include "core/volume.h"

enum class EraseResult : uint8_t {
    Erased,
    Kept,   // the user said no
    Failed, // the read or the write failed (reported)
};

// Reads the directory sector of entry n, asks `confirm` (true: erase) and
// on yes writes the sector back with the entry's type byte 0.
EraseResult erase_file(Volume &v, unsigned n, const std::function<bool()> &confirm);
