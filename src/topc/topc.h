// Copying +D/DISCiPLE files to the PC drive: the menu command.
#pragma once

#include "menus/copy_to_pc.h"
