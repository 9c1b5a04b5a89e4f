// Copying +D/DISCiPLE files to the PC drive.
#pragma once

// Main-menu item 2.
void spec_to_pc();
