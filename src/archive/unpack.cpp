// Unpacking an archive onto the disk.
#include "archive/archive.h"

int unpack_file(const char *, int) { return 0; }
