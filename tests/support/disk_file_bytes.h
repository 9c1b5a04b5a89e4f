// Test support for files read off a disk or a tape: their data after the
// header as bytes to compare.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/disk_file.h"

inline std::vector<uint8_t> body_of(const DiskFile &f)
{
    const std::span<const uint8_t> body = f.body();
    return {body.begin(), body.end()};
}
