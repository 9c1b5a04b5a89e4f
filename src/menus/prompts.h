// The console prompts every dialogue uses: a message or yes/no question
// that removes its own lines, a line editor, and a menu's key.
#pragma once

#include <cstdint>

// key != 0: shows "\n<text>\nPress any key.", waits, returns 0.
// key == 0: shows "\n<text>", returns the first of Y, y, N, n typed.
// Either way the prompt's two lines are removed and the cursor put back.
int errorp(const char *text, uint8_t key);
// errorp in its acknowledge form with a printf-style message.
void errorpf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Reads a line of at most max_len characters with echo and backspace.
void instring(char *dest, int max_len);
// A menu's key: reads keys without echo until one, upper-cased, is one of
// `keys` (upper case); returns it. Other keys, extended ones too, do nothing.
int menu_key(const char *keys);
