// The conversions between +D/DISCiPLE and PC file names.
#pragma once

// A +D/DISCiPLE name (10 characters, or fewer ended by a zero byte) as an
// 8.3 PC name (dest: at least 13 bytes). No '/', '\' or control character
// survives into the result.
void MGT_to_MS(const char *in_file, char *dest);
// A PC name as a 10-character space-padded name and a zero (dest: 11).
void MS_to_MGT(const char *filename, char *dest);
// 1 when the 10-character name `name2` matches the 10-character pattern
// `name` (`*` matches the rest, `?` any character), case aside.
int compare(const char *name, const char *name2);
