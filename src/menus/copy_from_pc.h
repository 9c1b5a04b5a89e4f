// Main-menu items 3, 6 and 7, one PC file's copy, and get_number.
#pragma once

#include <cstdint>

#include "ops/copy_tally.h"
#include "platform/pcdrive.h"

struct Session;

// Main-menu items 3 (function 1: copy), 6 (2: unpack) and 7 (3: view).
void pc_to_spec(Session &s, uint8_t function);

// Stores one PC file, a match of the directory search in the current
// directory of the PC drive, on the disk in the drive. 0: go on with the
// next file (stored, declined, or refused with a message); -1: stop the
// command (disk error, full disk or directory, corrupt directory, no
// memory). .Z80 and .SNA files give the snapshot import's result. The
// file is counted in `tally` (copied, skipped, failed) when there is one.
int copy_pc_to_spec(Session &s, const ffblk &file, CopyTally *tally = nullptr);

// A number typed at the keyboard, echoed: decimal, or hexadecimal when the
// first key is '#'. Digits that would take it above 65535 are ignored.
uint16_t get_number();
