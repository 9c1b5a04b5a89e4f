// The program shell: start-up, the main menu and the drive settings.
#pragma once

// Start-up, the main menu until X, and the exit steps. Returns the
// process exit status.
int tarnwick();
// Main-menu item 9.
void options();
// The capacity rule: the data area of a geometry fits the 1560-bit map.
bool capacity_ok(int tracks_per_side, int sides_per_disk, int directory_tracks);
