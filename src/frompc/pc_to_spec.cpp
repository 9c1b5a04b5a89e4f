// Main-menu items 3, 6 and 7: the PC file name, its matches, and the
// operation run on each.
#include "frompc/frompc.h"

void pc_to_spec(uint8_t) {}
