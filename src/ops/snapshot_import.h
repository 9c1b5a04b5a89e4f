// Snapshot import: a .Z80 (versions 1 to 3) or .SNA file, 48K or 128K, on
// the PC to a +D/DISCiPLE snapshot on the disk.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

#include "core/files.h"
#include "core/volume.h"
#include "formats/kinds.h"

// The moments of an import that the front end shows a line or a figure at.
struct SnapshotImportLines {
    std::function<void()> reading;           // before the header is read
    std::function<void(bool is_128)> copying; // the header is taken: the copy begins
    std::function<void(unsigned)> figure;    // after each sector but the last, the percentage
    std::function<void()> written;           // the last sector is written
};

// import_snapshot: the PC file `input` (read from where it stands to its
// end; `form` PcKind::Z80 or PcKind::Sna) becomes a snapshot named `name`
// (10 characters), written through the volume's file maker: into the
// target's free entry when there is one, so that the files it replaces
// stay whole until it is complete, else into target.entry; the replaced
// entries are erased once its entry is written. The volume's map holds the
// disk's map. The whole file is decoded and checked before the first
// sector is written, so that a refused file leaves the disk as it was.
// `input` stays open. NotStored: refused with a problem reported, nothing
// left on the disk; Failed: a disk problem (reported), the command stops.
StoreResult import_snapshot(Volume &v, const Target &target, const char *name, FILE *input, PcKind form,
                            const SnapshotImportLines &lines);
