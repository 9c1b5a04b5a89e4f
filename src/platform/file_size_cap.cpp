// The file size bound through RLIMIT_FSIZE, with SIGXFSZ ignored so that
// a write past it fails instead of ending the process.
#include "platform/file_size_cap.h"

FileSizeCap::FileSizeCap(size_t bytes)
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &saved_action);
    limited = getrlimit(RLIMIT_FSIZE, &saved_limit) == 0;
    if (limited && (saved_limit.rlim_cur == RLIM_INFINITY || saved_limit.rlim_cur > bytes)) {
        struct rlimit capped = saved_limit;
        capped.rlim_cur = static_cast<rlim_t>(bytes);
        limited = setrlimit(RLIMIT_FSIZE, &capped) == 0;
    } else {
        limited = false;
    }
}

FileSizeCap::~FileSizeCap()
{
    if (limited)
        setrlimit(RLIMIT_FSIZE, &saved_limit);
    sigaction(SIGXFSZ, &saved_action, nullptr);
}
