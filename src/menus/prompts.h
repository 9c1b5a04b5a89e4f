// The console prompts every dialogue uses: a message or yes/no question
// that removes its own lines, a line editor, and a menu's key.
#pragma once

#include <cstdint>

// key != 0: shows "\n<text>\nPress any key.", waits, returns 0.
// key == 0: shows "\n<text>", returns the first of Y, y, N, n typed
// (Escape answers N).
// Either way the prompt's two lines are removed and the cursor put back.
int errorp(const char *text, uint8_t key);
// errorp in its acknowledge form with a printf-style message.
void errorpf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Thrown by a line prompt, a details screen or a sub-menu when Escape is
// pressed: the command ends and the main menu, which catches it, comes
// back.
struct CommandCancelled {};
// Reads a line of at most max_len characters with echo and backspace;
// Escape throws CommandCancelled.
void instring(char *dest, int max_len);
// The pause of a listing after a full screen: shows "Press any key to
// scroll", waits for a key and starts the next line.
void scroll_pause();
// Counts the lines a command shows one under another and pauses with
// scroll_pause() before a line would push one not yet seen off the top
// (a screenful: the console's page_lines()).
class LinePager {
public:
    // Call after each line shown.
    void line_shown();
    // Pauses first when `lines` more would not fit beside those shown
    // since the last pause.
    void make_room(int lines);

private:
    int shown = 0;
};
// A menu's key: reads keys without echo until one, upper-cased, is one of
// `keys` (upper case); returns it. Other keys, extended ones too, do
// nothing. Escape answers N where `keys` hold Y and N (a yes/no
// question), and elsewhere throws CommandCancelled unless `escape_leaves`
// is false (the main menu, which has nowhere to go back to).
int menu_key(const char *keys, bool escape_leaves = true);
