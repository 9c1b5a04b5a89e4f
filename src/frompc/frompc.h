// Copying PC files to the +D/DISCiPLE disk, and the front end of the
// archive commands that take PC files.
#pragma once

#include <cstdint>

// Main-menu items 3 (function 1: copy), 6 (2: unpack) and 7 (3: view).
void pc_to_spec(uint8_t function);
