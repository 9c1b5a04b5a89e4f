// Snapshot import: a .Z80 (versions 1 to 3) or .SNA file, 48K or 128K, on
// the PC to a +D/DISCiPLE snapshot on the disk.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

#include "core/volume.h"

// The moments of an import that the front end shows a line or a figure at.
struct SnapshotImportLines {
    std::function<void()> reading;           // before the header is read
    std::function<void(bool is_128)> copying; // the header is taken: the copy begins
    std::function<void(unsigned)> figure;    // after each sector but the last, the percentage
    std::function<void()> written;           // the last sector is written
};

// Snap_to_spec: the PC file `input` (read from where it stands to its end;
// snap_type 0 .Z80, 1 .SNA) becomes a snapshot named `filename` (10
// characters) in entry `filenumber` (from 1). The volume's map holds the
// disk's map. The whole file is decoded and checked before the first
// sector is written, so that a refused file leaves the disk as it was.
// `input` stays open.
// 1: the snapshot and its entry are on the disk. 0: refused, or ended, with
// a problem reported; no file is left on the disk. -1: the command must
// stop (a disk problem, reported).
int Snap_to_spec(Volume &v, unsigned filenumber, const char *filename, FILE *input, uint8_t snap_type,
                 const SnapshotImportLines &lines);
