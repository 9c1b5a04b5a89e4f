// The program shell: start-up, the main menu and the drive settings.
#pragma once

#include <string>

#include "core/volume.h" // capacity_ok, the rule the settings keep to

struct Session;

// Start-up, the main menu until X, and the exit steps. Returns the
// process exit status.
int tarnwick(Session &s);
// Makes what a command wrote durable in the image files (called when a
// command returns to its menu); tells the user when that fails.
void make_durable(Session &s);
// Main-menu item 9.
void options(Session &s);
// F2: asks on the bottom line for an image to put into the drive in use
// (empty answer: no change); the next access to the drive reports a
// changed disk. Opened with the session's libdsk driver (or the one the
// path's kind needs). install_disk_change makes F2 do it.
void change_disk(Session &s);
void install_disk_change(Session &s);
