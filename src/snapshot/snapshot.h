// +D/DISCiPLE snapshots and their PC forms (.Z80, .SNA): export and import.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/chain.h"
#include "platform/pcdrive.h"

struct Session;

// The snapshot part of a copy to the PC: the directory sector is in the
// volume's buffer with the entry at `offset`, `out` is the open PC file, and the
// progress line has been printed. snap_type 0 writes .Z80, 1 .SNA (for
// a 48K snapshot only).
// Returns 1 when the PC file's bytes are all written (the caller flushes
// and closes it), 0 when the copy of this file ended with a message
// already shown, -1 when the command must stop after a message, and
// SNAPSHOT_WRITE_FAILED, with errno set and nothing shown, when the PC
// file could not take the bytes. It never closes `out`.
constexpr int SNAPSHOT_WRITE_FAILED = -2;
int snapshot_to_pc(Volume &v, FILE *out, int offset, uint8_t snap_type);

// Writes a .Z80 (snap_type 0) or .SNA (1) file to the disk as a snapshot
// in entry `filenumber` (from 1). The volume's map holds the disk's map. `input` is closed on every path.
// 0: written, or stopped with its own message; -1: the copy must stop.
int Snap_to_spec(Session &ses, const ffblk &file, unsigned filenumber, const char *filename, FILE *input,
                 uint8_t snap_type, const char *temp_dir);
