// The stop signals: the first is noted for the next key wait, a second
// while the program is busy ends it at once with the terminal given back.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/stop_signals.h"

namespace {

const char RESTORE[] = "\x1b[?1049l\x1b[?25h\x1b[0m";

// A child process whose standard input is a terminal (the far side of a
// pseudo-terminal) that it puts into raw mode, as the terminal console
// does, with the stop signals installed and the terminal's restore bytes
// going to a pipe. It tells the test through `told` when it is ready and
// when it has noted a signal.
class SignalledChild {
public:
    // `at_key_wait`: the child waits for a key (the signal descriptor, as
    // the console polls it) and then ends as the signal says; otherwise it
    // stays busy and never looks.
    explicit SignalledChild(bool at_key_wait)
    {
        terminal = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(terminal, 0);
        EXPECT_EQ(grantpt(terminal), 0);
        EXPECT_EQ(unlockpt(terminal), 0);
        side = open(ptsname(terminal), O_RDWR | O_NOCTTY);
        EXPECT_GE(side, 0);
        EXPECT_EQ(tcgetattr(side, &start), 0);
        int restore[2], events[2];
        EXPECT_EQ(pipe(restore), 0);
        EXPECT_EQ(pipe(events), 0);
        pid = fork();
        EXPECT_GE(pid, 0);
        if (pid == 0) {
            dup2(side, STDIN_FILENO);
            close(restore[0]);
            close(events[0]);
            install_stop_signals();
            set_terminal_restore(restore[1], RESTORE);
            struct termios raw = start;
            cfmakeraw(&raw);
            tcsetattr(STDIN_FILENO, TCSANOW, &raw);
            (void)!write(events[1], "r", 1);
            if (at_key_wait) {
                struct pollfd p = {stop_signal_fd(), POLLIN, 0};
                while (poll(&p, 1, -1) != 1) {
                }
                tcsetattr(STDIN_FILENO, TCSANOW, &start);
                end_by_signal(stop_signal());
            }
            for (bool noted = false;;) {
                if (stop_signal() && !noted) {
                    noted = true;
                    (void)!write(events[1], "s", 1);
                }
                usleep(1000);
            }
        }
        close(restore[1]);
        close(events[1]);
        restore_bytes = restore[0];
        told = events[0];
    }
    ~SignalledChild()
    {
        close(terminal);
        close(side);
        close(restore_bytes);
        close(told);
    }
    // The next thing the child tells ("r" ready, "s" a signal noted), or
    // "" when it has ended without telling.
    std::string next_event() const
    {
        char c;
        return read(told, &c, 1) == 1 ? std::string(1, c) : "";
    }
    int wait_status() const
    {
        int status = -1;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        return status;
    }
    std::string restored() const
    {
        std::string got;
        char chunk[64];
        for (ssize_t n; (n = read(restore_bytes, chunk, sizeof chunk)) > 0;)
            got.append(chunk, static_cast<size_t>(n));
        return got;
    }
    // Whether the terminal is in the mode it was before the child started.
    bool terminal_as_at_start() const
    {
        struct termios now;
        return tcgetattr(side, &now) == 0 && now.c_lflag == start.c_lflag && now.c_iflag == start.c_iflag &&
               now.c_oflag == start.c_oflag;
    }

    pid_t pid = -1;

private:
    int terminal = -1, side = -1, restore_bytes = -1, told = -1;
    struct termios start;
};

// A second signal before the program reached a key wait ends it at once:
// the terminal gets its restore bytes and its mode back, and the exit
// status is 128 and the second signal.
TEST(StopSignals, ASecondSignalWhileBusyRestoresTheTerminalAndEndsAtOnce)
{
    const int cases[][2] = {{SIGINT, SIGINT}, {SIGTERM, SIGHUP}, {SIGHUP, SIGINT}};
    for (const auto &signals : cases) {
        SCOPED_TRACE(std::to_string(signals[0]) + " then " + std::to_string(signals[1]));
        SignalledChild child(false);
        ASSERT_EQ(child.next_event(), "r");
        ASSERT_EQ(kill(child.pid, signals[0]), 0);
        // Noted, and nothing else happens while the child is busy.
        ASSERT_EQ(child.next_event(), "s");
        EXPECT_FALSE(child.terminal_as_at_start());
        ASSERT_EQ(kill(child.pid, signals[1]), 0);
        const int status = child.wait_status();
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 128 + signals[1]);
        EXPECT_EQ(child.restored(), RESTORE);
        EXPECT_TRUE(child.terminal_as_at_start());
    }
}

// The first signal alone is noted and wakes a key wait; the program then
// ends as the signal would have ended it, the restore bytes left to the
// console's own leaving.
TEST(StopSignals, TheFirstSignalWakesTheKeyWaitAndTheEndIsTheSignals)
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        SignalledChild child(true);
        ASSERT_EQ(child.next_event(), "r");
        ASSERT_EQ(kill(child.pid, sig), 0);
        const int status = child.wait_status();
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(child.restored(), "");
        EXPECT_TRUE(child.terminal_as_at_start());
    }
}

} // namespace
