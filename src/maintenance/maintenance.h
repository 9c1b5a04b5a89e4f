// The utilities menu: format, erase, undelete, integrity check.
#pragma once

// Main-menu item 8.
void utils();
