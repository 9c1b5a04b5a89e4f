// The console used when standard input is not a terminal: a memory screen,
// keys read as bytes, and every printed byte copied to an output stream.
#pragma once

#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/screen_buffer.h"

class HeadlessConsole : public Console {
public:
    // Keys from a file descriptor (the program's standard input) and
    // output to a stdio stream.
    HeadlessConsole(int key_fd, FILE *out);
    // Keys from a text and output collected in memory (the tests).
    explicit HeadlessConsole(std::string keys);
    // Gives back the keys read ahead and not taken, and writes out the
    // output.
    ~HeadlessConsole() override;
    HeadlessConsole(const HeadlessConsole &) = delete;
    HeadlessConsole &operator=(const HeadlessConsole &) = delete;

    void write(const char *text, size_t len) override;
    void clear_screen() override;
    int where_x() const override { return screen.x(); }
    int where_y() const override { return screen.y(); }
    void go_to(int x, int y) override { screen.go_to(x, y); }
    void delete_line() override { screen.delete_line(); }
    // The output is held and handed to the stream in large pieces, and the
    // stream flushed, when a read of the keys may wait (a pipe), so that a
    // sender that waits for the output gets it; a regular file is never
    // waited for.
    uint16_t read_key() override;
    std::string ask_bottom_line(const char *prompt) override;
    void notice(const std::string &text) override;
    char char_at(int x, int y) const override { return screen.at(x, y); }

    // Keys still to come and everything printed so far (memory form; the
    // other keeps here only what it has not yet handed to its stream).
    void add_keys(const std::string &more) { keys += more; }
    const std::string &output() const { return printed; }
    void clear_output() { printed.clear(); }
    // The notices given so far (memory form; the other writes them to
    // standard error).
    const std::string &notices_given() const { return notices; }
    bool keys_left() const;

private:
    int next_byte();
    // Reads the next keys from the descriptor into `keys`, waiting when
    // none is there yet; false when input has ended.
    bool read_keys();
    // Waits until the descriptor can be read (a key or its end); the
    // output is written out first.
    bool wait_for_keys();
    // The key of a control sequence whose ESC [ has been read.
    uint16_t control_sequence();
    void unread_byte(int c);
    // The output so far into the stream.
    void pass_output();
    // The keys read ahead and not taken back into the file, so that the
    // next reader of it (another program) goes on from the first of them.
    void give_back_keys();
    [[noreturn]] void keyboard_ended();
    [[noreturn]] void stop(int signal);

    ScreenBuffer screen;
    int key_fd = -1;
    // Standard input is a regular file: read in large pieces, the unread
    // rest given back at the end. Anything else (a pipe) is read a byte at
    // a time, so that the bytes after a key stay for whoever reads next.
    bool read_ahead = false;
    FILE *out = nullptr;
    std::string keys;
    size_t key_pos = 0;
    int pushed_back = -1;
    std::string printed;
    std::string notices;
};
