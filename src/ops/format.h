// Formatting a disk in the +D/DISCiPLE layout, one track side at a time, each verified.
#pragma once

#include <cstdint>
#include <functional>

#include "core/volume.h"

// Where formatting stands, given before each track side is formatted and
// again before it is verified. `percent` counts track sides out of 160
// whatever the geometry.
struct FormatProgress {
    uint8_t track;
    uint8_t head;
    unsigned percent;
    bool verifying;
};
using FormatProgressFn = std::function<void(const FormatProgress &)>;

// Formats cylinder t on side `head` with sectors 1 to 10 of 512 bytes and
// verifies it, each tried up to 5 times. A failure (after the diskette
// reset) is reported: Problem::FormatFailed or Problem::VerifyFailed.
DiskError format_track(Volume &v, uint8_t t, uint8_t head, const FormatProgressFn &progress);
// Formats the whole disk in the volume's geometry, track 0 side 0 first,
// up to the first track side that fails. The sector cache is emptied.
DiskError format_disk(Volume &v, const FormatProgressFn &progress);
