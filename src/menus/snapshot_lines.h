// The lines and figures the menus show while a snapshot is copied from the
// PC.
#pragma once

#include <string>

#include "ops/snapshot_import.h"

// "Reading register data.", then "Copying '<drive>:\<dir>\<name>' to 48K
// (or 128K) Snap shot :   0% complete", the figures, and "100".
SnapshotImportLines snapshot_import_lines(char drive_letter, const std::string &dir, const std::string &pc_name);
