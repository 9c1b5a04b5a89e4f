// Snapshot import: .Z80 and .SNA files to +D/DISCiPLE snapshots.
#include "snapshot/snapshot.h"

int Snap_to_spec(ffblk, unsigned, const char *, FILE *input, uint8_t, const char *, uint8_t *)
{
    std::fclose(input);
    return 0;
}
