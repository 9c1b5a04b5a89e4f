// Snapshot export: +D/DISCiPLE snapshots to .Z80 and .SNA files.
#include "snapshot/snapshot.h"

int snapshot_to_pc(FILE *, int, uint8_t) { return -1; }
