// A bound on how far this process may write into any file, for the
// length of a call into a library that writes files by itself (libdsk,
// whose image writer trusts the sizes in the image).
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstddef>

class FileSizeCap {
public:
    // While this lives, a write that would take a file past `bytes` fails
    // with EFBIG (SIGXFSZ is ignored meanwhile). A lower limit already in
    // force stays.
    explicit FileSizeCap(size_t bytes);
    ~FileSizeCap();
    FileSizeCap(const FileSizeCap &) = delete;
    FileSizeCap &operator=(const FileSizeCap &) = delete;

private:
    struct rlimit saved_limit;
    struct sigaction saved_action;
    bool limited;
};
