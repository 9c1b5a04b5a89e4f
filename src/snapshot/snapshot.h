// The snapshot entry points the copy commands call, in the form they call
// them: over the snapshot operations, with the menus' lines and figures,
// until the commands call the operations themselves.
#pragma once

#include <cstdint>
#include <cstdio>

#include "ops/snapshot_export.h"
#include "ops/snapshot_import.h"
#include "platform/pcdrive.h"

struct Session;

// snapshot_to_pc with the figures printed.
int snapshot_to_pc(Volume &v, FILE *out, int offset, uint8_t snap_type);

// Snap_to_spec with its lines printed, the PC file named by `file` in
// `temp_dir` of the session's PC drive. `input` is closed on every path.
// 0: written, or stopped with its own message; -1: the copy must stop.
int Snap_to_spec(Session &ses, const ffblk &file, unsigned filenumber, const char *filename, FILE *input,
                 uint8_t snap_type, const char *temp_dir);
