// The console on a real terminal through ncurses: the 80x25 screen kept
// in memory as the DOS console would hold it and drawn at the top left,
// following the cursor on a terminal of 24 rows, with a status line below
// it when a row is free.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/screen_buffer.h"

class TerminalConsole : public Console {
public:
    // Takes over the terminal of standard input; nullptr, with a reason,
    // when it cannot.
    static std::unique_ptr<TerminalConsole> open(std::string &error);
    // Gives the terminal back as it was (also done by end()).
    ~TerminalConsole() override;
    void end();

    void write(const char *text, size_t len) override;
    void clear_screen() override
    {
        screen.clear();
        changed = true;
    }
    int where_x() const override { return screen.x(); }
    int where_y() const override { return screen.y(); }
    void go_to(int x, int y) override
    {
        screen.go_to(x, y);
        changed = true;
    }
    void delete_line() override
    {
        screen.delete_line();
        changed = true;
    }
    uint16_t read_key() override;
    void refresh() override;
    std::string ask_bottom_line(const char *prompt) override;
    void notice(const std::string &text) override;
    void key_hint(const std::string &text) override { hint = text; }
    void set_status_source(std::function<std::string(int width)> source) override { status = std::move(source); }
    int page_lines() const override;
    char char_at(int x, int y) const override { return screen.at(x, y); }

private:
    TerminalConsole() = default;
    // One key from ncurses, waiting in short steps so that a stop signal
    // is seen; ncurses' own code. KEY_RESIZE once the screen is drawn
    // again at its new size; a key ncurses does not know is passed over.
    int next_key();
    // After an ESC: whether what follows is such an unknown key's
    // sequence, now read and dropped.
    bool stray_sequence();
    // The last screen row that must be seen: the lowest that holds text,
    // or the cursor's when it stands after text.
    int rows_in_use() const;

    ScreenBuffer screen;
    std::string note, hint;
    std::function<std::string(int)> status;
    bool active = false;
    // The screen changed since it was last drawn.
    bool changed = false;
    std::chrono::steady_clock::time_point last_draw;
};
