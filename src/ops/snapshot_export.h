// Snapshot export: a +D/DISCiPLE snapshot on the disk to a .Z80 (version 1
// for 48K, version 2 for 128K) or .SNA file on the PC.
#pragma once

#include <cstdint>
#include <functional>

#include "core/files.h"
#include "core/volume.h"
#include "core/byte_stream.h"

// How the export of one file ended.
enum class ExportResult : uint8_t {
    Exported,
    NoForm,     // the kind has no such form; nothing read
    Refused,    // a snapshot whose registers are lost, or no memory for the
                // conversion: reported, the command goes on
    ReadFailed, // a disk error, a damaged chain or a listing's line number
                // above 9999, reported: the command stops. What the sink
                // took of a listing or of code is the file so far; of a
                // snapshot, nothing to keep
    SinkFailed, // the sink could not take the bytes; nothing reported
};

// The snapshot of entry `e` into `out`: .SNA when `sna` (a 48K snapshot
// only), else .Z80. `figure` gets the progress figure after each sector
// read, of both passes over the file: the scan for the register bytes and
// the copy.
ExportResult snapshot_to_pc(Volume &v, const FileEntry &e, bool sna, ByteSink &out,
                            const std::function<void(unsigned)> &figure);
