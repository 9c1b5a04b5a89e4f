// Packed archives of +D/DISCiPLE files and the single-drive disk copy.
#pragma once

#include <cstdint>

// Main-menu item 4.
void spec_to_spec();
// Main-menu item 5.
void pack();

// Unpacks one archive file onto the disk (msg 0: progress messages as for
// menu item 6). 0 to go on with the next archive, other values stop.
int unpack_file(const char *name, int msg);
// Lists one archive; line_count is shared by the archives of one command
// so that the listing pages across them. 0 to go on.
int view_file(const char *name, int16_t *line_count);
