// Where the main menu finds the utilities menu.
#pragma once

#include "catalogue/catalogue.h"
#include "menus/utils.h"
