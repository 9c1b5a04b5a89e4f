// SIGINT, SIGTERM and SIGHUP: caught and remembered so that the program
// ends at its next key wait with its images closed and the terminal
// restored; a second signal before then ends it at once.
#pragma once

// Installs the handlers (without SA_RESTART, so a blocking read is
// interrupted) and ignores SIGPIPE. Notes the terminal settings of
// standard input, which the at-once end puts back.
void install_stop_signals();
// Bytes that the at-once end writes to `fd` to give the terminal back its
// normal screen (the terminal console's leaving sequence).
void set_terminal_restore(int fd, const char *bytes);
// The signal caught, or 0.
int stop_signal();
// A descriptor that becomes readable when a signal has been caught (for
// poll next to the keyboard).
int stop_signal_fd();
// Ends the process as the caught signal would have (after the caller has
// cleaned up).
[[noreturn]] void end_by_signal(int signal);
