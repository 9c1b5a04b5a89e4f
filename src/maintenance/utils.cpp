// Main-menu item 8: the utilities menu.
#include "maintenance/maintenance.h"

void utils() {}
