// The copy of one PC file onto the disk: a tape's files, a snapshot, or a
// BASIC, code or opentype file, as the front end planned it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/files.h"
#include "formats/kinds.h"
#include "ops/import_pc_file.h"
#include "ops/snapshot_import.h"
#include "ops/tape_files.h"

// What the front end decided, and what it is told on the way.
struct StorePlan {
    // What the PC file is: identify()'s answer, or snapshot_kind()'s for a
    // file taken as a snapshot whatever its name. Data and BasicText are
    // stored as `details` say.
    PcKind kind = PcKind::Data;
    // A BASIC, code or opentype file: its type, form, start and auto-run
    // (its name is store_pc_file's).
    ImportDetails details;
    // Where the file goes, as target_scan left it (not for a tape, whose
    // files are each scanned for as they come).
    Target target;
    // A tape: the name of the files of blocks without a header (the PC
    // file's name without its directory and extension).
    std::string tape_name;
    ImportSteps steps;             // a BASIC, code or opentype file
    SnapshotImportLines snapshot;  // a snapshot
    TapeImportSteps tape;          // each file of a tape
};

struct StoredPcFile {
    StoreResult result = StoreResult::Stored; // a tape: Failed when it stopped
    TapeImported tape;                        // a tape's files
    bool unread = false; // the PC file could not be read (errno tells why); nothing stored
};

// store_pc_file: the PC file `bytes` (a stream at its start, `size` bytes
// by the directory search) onto the disk under `name` (10 characters;
// a tape names its own files). The volume's map is the one target_scan
// built.
StoredPcFile store_pc_file(Volume &v, FILE *bytes, uint32_t size, const char *name, const StorePlan &plan);
