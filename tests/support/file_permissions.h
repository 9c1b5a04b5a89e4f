// Making file permissions count for a test's child process when the tests run as root, wherever the checkout lies.
#pragma once

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

// Gives up, for this process and every program it runs, the powers that
// pass over file permissions: a file made read-only is write-protected to
// it, a folder without w takes no new file. A root process keeps its user
// (so it still reaches every file root owns, under a folder of mode 0700
// too) and loses the capabilities that override modes, dropped from the
// bounding set as well so that running a program does not bring them
// back. An ordinary user has none of them and gives up nothing. False
// when they cannot be given up.
inline bool obey_file_permissions()
{
    if (geteuid() != 0)
        return true;
    const int overrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, sets) != 0)
        return false;
    for (int cap : overrides) {
        if (prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0)
            return false;
        const unsigned bit = 1u << (cap % 32);
        auto &set = sets[cap / 32];
        set.effective &= ~bit;
        set.permitted &= ~bit;
        set.inheritable &= ~bit;
    }
    return syscall(SYS_capset, &header, sets) == 0;
}

// Runs `body` in a child process where file permissions count, for root
// too. The body returns an empty text when all went well; a child that
// cannot be started or does not end by itself (a crash, an abort) is a
// failure too.
inline std::string with_permissions_counting(const std::function<std::string()> &body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "no pipe";
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return "no child process";
    }
    if (pid == 0) {
        close(fds[0]);
        std::string result = obey_file_permissions() ? body() : "file permissions cannot be made to count";
        (void)!write(fds[1], result.data(), result.size());
        _exit(0);
    }
    close(fds[1]);
    std::string result;
    char chunk[256];
    for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;)
        result.append(chunk, static_cast<size_t>(n));
    close(fds[0]);
    int status;
    if (waitpid(pid, &status, 0) != pid)
        return "the child process is lost";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child process ended with wait status " + std::to_string(status) + " after '" + result + "'";
    return result;
}
