// Main-menu item 5: pack chosen files into an archive on the PC drive.
#include "archive/archive.h"

void pack() {}
