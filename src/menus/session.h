// What the menus work with while the program runs: the disk context of the
// +D/DISCiPLE drive in use, the PC drive, and the driver for F2.
#pragma once

#include <cstdint>
#include <string>

#include "core/volume.h"
#include "menus/menu_interaction.h"

struct Session {
    explicit Session(DriveBay &bay) : vol(bay, ui) {}
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    MenuInteraction ui;
    Volume vol;
    uint8_t pc_drive = 2;  // DOS drive of the PC files: 2 = C:
    std::string driver;    // libdsk driver forced on the command line, or ""
};

// A PC file `name` of the current directory of the session's PC drive as
// the screens show it: "C:\dir\name", the directory empty in the root (so
// that two backslashes stand together).
std::string shown_pc_name(const Session &s, const char *name);

// The MS-DOS disk test as the menus make it before a command: on an MS-DOS
// disk shows "\nThis is a MSDOS disk!\nPress any key to continue.", waits
// for a key and returns true (the command is not to run).
bool refuse_msdos_disk(Volume &v);
