// Catching the signals that end the program, so that it can close its
// images and restore the terminal first.
#include "platform/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

volatile sig_atomic_t caught = 0;
int pipe_fds[2] = {-1, -1};
struct termios start_termios;
bool have_termios = false;
int restore_fd = -1;
char restore_bytes[128];
size_t restore_len = 0;

void on_signal(int sig)
{
    if (caught) {
        // The program did not reach a key wait since the first signal:
        // give the terminal back and stop now. An image keeps the state
        // of the last finished command: a raw image's writes since then
        // are in memory only, and an image rewritten through a working
        // copy is replaced only when a command ends.
        if (restore_fd >= 0 && restore_len) {
            [[maybe_unused]] ssize_t n = write(restore_fd, restore_bytes, restore_len);
        }
        if (have_termios)
            tcsetattr(STDIN_FILENO, TCSANOW, &start_termios);
        _exit(128 + sig);
    }
    caught = sig;
    if (pipe_fds[1] >= 0) {
        char c = 1;
        [[maybe_unused]] ssize_t n = write(pipe_fds[1], &c, 1);
    }
}

} // namespace

void install_stop_signals()
{
    if (pipe_fds[0] < 0 && pipe(pipe_fds) == 0) {
        for (int fd : pipe_fds) {
            fcntl(fd, F_SETFD, FD_CLOEXEC);
            fcntl(fd, F_SETFL, O_NONBLOCK);
        }
    }
    have_termios = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &start_termios) == 0;
    struct sigaction sa = {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

void set_terminal_restore(int fd, const char *bytes)
{
    size_t n = 0;
    while (bytes && n < sizeof restore_bytes && bytes[n])
        ++n;
    if (n)
        std::memcpy(restore_bytes, bytes, n);
    restore_len = n;
    restore_fd = fd;
}

int stop_signal() { return caught; }

int stop_signal_fd() { return pipe_fds[0]; }

void end_by_signal(int sig)
{
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}
