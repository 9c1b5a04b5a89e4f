// Main-menu item 1: the directory listing.
#include "catalogue/catalogue.h"

int cat_disk() { return 1; }
