// The commands for scripts: `tarnwick COMMAND ...` runs one job with no
// menu, no key wait and no question.
#pragma once

// Whether a first argument names a command.
bool is_command(const char *word);
// A first argument that looks like a command's name (a word with no '.'
// or '/') and names no file: says "tarnwick: unknown command 'lst' (did
// you mean 'ls'?)" on standard error, the hint when a command's name is
// near it, and returns true.
bool told_unknown_command(const char *word);
// Runs the command argv[0] with its arguments; the process exit status:
// 0 everything done, 1 a file failed or damage was found, 2 a bad command
// line or an image that cannot be used.
int run_command(int argc, char **argv);
// The list of commands for `tarnwick --help`, on standard output.
void print_commands();
// Whether all that was written to standard output is written, once
// flushed; false after "tarnwick: standard output: REASON" on standard
// error. Asked once, at the end of a command or of the usage.
bool stdout_written();
