// Copying PC files to the +D/DISCiPLE disk: the menu commands.
#pragma once

#include "menus/copy_from_pc.h"
