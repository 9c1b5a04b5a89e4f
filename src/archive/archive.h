// Packed archives of +D/DISCiPLE files and the single-drive disk copy.
#pragma once

// Main-menu item 4.
void spec_to_spec();
// Main-menu item 5.
void pack();
