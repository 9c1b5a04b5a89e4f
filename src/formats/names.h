// The conversions between +D/DISCiPLE and PC file names.
#pragma once

#include <string>

// A +D/DISCiPLE name (10 characters, or fewer ended by a zero byte) as an
// 8.3 PC name (dest: at least 13 bytes). No '/', '\' or control character
// survives into the result.
void MGT_to_MS(const char *in_file, char *dest);
// A PC name as a 10-character space-padded name and a zero (dest: 11).
void MS_to_MGT(const char *filename, char *dest);
// 1 when the 10-character name `name2` matches the 10-character pattern
// `name` (`*` matches the rest, `?` any character), case aside.
int compare(const char *name, const char *name2);

// The PC name of a file of the disk whose +D name (without its padding)
// is `name`, got in a form whose files take the extension `ext` (lower
// case; "" for none): a '/' or control character made '_', "", "." and
// ".." given a leading '_', and `ext` in place of an extension that names
// another form (game.sna got as .Z80 is game.z80); a name that has `ext`
// already is kept as it is.
std::string pc_file_name(std::string name, const std::string &ext);
