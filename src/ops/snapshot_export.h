// Snapshot export: a +D/DISCiPLE snapshot on the disk to a .Z80 (version 1
// for 48K, version 2 for 128K) or .SNA file on the PC.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

#include "core/volume.h"

// The snapshot part of a copy to the PC: the directory sector is in the
// volume's buffer with the entry at `offset`, `out` is the open PC file, and
// the copy's line has been shown. snap_type 0 writes .Z80, 1 .SNA (for a
// 48K snapshot only). `figure` gets the progress figure after each sector
// read, of both passes over the file: the scan for the register bytes and
// the copy.
// Returns 1 when the PC file's bytes are all written (the caller flushes
// and closes it), 0 when the copy of this file ended with a problem
// reported, -1 when the command must stop after one, and
// SNAPSHOT_WRITE_FAILED, with errno set and nothing reported, when the PC
// file could not take the bytes. It never closes `out`.
constexpr int SNAPSHOT_WRITE_FAILED = -2;
int snapshot_to_pc(Volume &v, FILE *out, int offset, uint8_t snap_type, const std::function<void(unsigned)> &figure);
