// Main-menu item 2 and the dialogue of one file's copy to the PC.
#pragma once

#include <climits>

#include "core/files.h"
#include "ops/copy_tally.h"

struct Session;

// Room for a PC output name: a whole Linux file name, 4 more that a
// snapshot's extension may take, and the terminator.
constexpr int OUTFILE_SIZE = NAME_MAX + 5;

// Main-menu item 2.
void spec_to_pc(Session &s);

// Converts the file `e` to the PC file `outfile` (OUTFILE_SIZE bytes) in
// the current directory of the PC drive. 0: converted, skipped, or ended with a message; -1: the command stops.
// The file is counted in `tally` when there is one.
int cp_spec_to_pc(Session &s, const FileEntry &e, char *outfile, CopyTally *tally = nullptr);
