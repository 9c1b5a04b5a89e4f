// The column of type details that the listing and the selection screen show after a type name.
#pragma once

#include <string>

#include "ops/select.h"

// BASIC: the auto-run line (blank above 9999); code: start and length
// (blank unless `code_shown`); opentype: the length; other types: three
// blanks. The listing blanks a code file of length 0, the selection screen
// one that starts at 0.
std::string type_column(const file_info &f, bool code_shown);
