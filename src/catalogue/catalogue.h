// Where the modules that work on chosen files find the names, the selection and the listing.
#pragma once

#include "formats/names.h"
#include "menus/cat_disk.h"
#include "menus/select_files.h"
#include "ops/select.h"
