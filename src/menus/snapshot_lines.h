// The lines and figures the menus show while a snapshot is copied from the
// PC.
#pragma once

#include <string>

#include "ops/snapshot_import.h"

// "Reading register data.", then "Copying '<shown>' to 48K (or 128K) Snap
// shot :   0% complete", the figures, and "100"; `shown` is the PC file's
// name as the menus show it (shown_pc_name).
SnapshotImportLines snapshot_import_lines(const std::string &shown);
