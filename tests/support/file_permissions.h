// Making file permissions count for a test's child process when the tests run as root, wherever the checkout lies.
#pragma once

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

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
