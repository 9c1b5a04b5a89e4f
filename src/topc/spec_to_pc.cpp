// Main-menu item 2: copy chosen +D/DISCiPLE files to the PC drive.
#include "topc/topc.h"

void spec_to_pc() {}
