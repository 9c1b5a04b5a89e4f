// File type names and the conversions between +D/DISCiPLE and PC names.
#include <cstring>

#include "catalogue/catalogue.h"

const char *file_type(int) { return "What?          "; }
void MGT_to_MS(const char *, char *dest) { dest[0] = 0; }
void MS_to_MGT(const char *, char *dest) { std::memset(dest, ' ', 10); dest[10] = 0; }
int compare(const char *, const char *) { return 0; }
