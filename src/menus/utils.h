// Main-menu item 8: the utilities menu and its four commands.
#pragma once

#include "core/volume.h"

struct Session;

// Main-menu item 8, until X.
void utils(Session &s);
// Utilities item 1: formats the disk in the drive, every track side verified.
void form(Volume &v);
// Utilities item 2: erases chosen files, asking for each.
void erase(Volume &v);
// Utilities item 3: gives erased files a type again after checking them.
void un_delete(Volume &v);
// Utilities item 4: tells for chosen files whether entry, map, chain and
// header agree. Writes nothing.
void file_check(Volume &v);
