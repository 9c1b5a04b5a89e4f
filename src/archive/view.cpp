// Listing the contents of an archive.
#include "archive/archive.h"

int view_file(const char *, int16_t *) { return 0; }
