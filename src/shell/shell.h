// The program shell: start-up, the main menu and the drive settings.
#pragma once

#include <string>

// Start-up, the main menu until X, and the exit steps. Returns the
// process exit status.
int tarnwick();
// Makes what a command wrote durable in the image files (called when a
// command returns to its menu); tells the user when that fails.
void make_durable();
// Main-menu item 9.
void options();
// The capacity rule: the data area of a geometry fits the 1560-bit map.
bool capacity_ok(int tracks_per_side, int sides_per_disk, int directory_tracks);
// F2: asks on the bottom line for an image to put into drive `drive`
// (empty answer: no change); the next access to the drive reports a
// changed disk. Installed, with the libdsk driver forced on the command
// line (or ""), by install_disk_change.
void change_disk();
void install_disk_change(const std::string &driver);
