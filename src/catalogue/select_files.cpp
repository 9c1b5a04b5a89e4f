// The two-list file selection screen.
#include "catalogue/catalogue.h"

int select_files(file_info *, uint8_t) { return 0; }
void show_array(const file_info *, int, int, int) {}
