// Main-menu item 4: copy files to another disk with one drive.
#include "archive/archive.h"

void spec_to_spec() {}
