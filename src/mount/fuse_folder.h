// A DiskFolder mounted on a directory through FUSE, served until unmounted.
#pragma once

#include <memory>
#include <string>

#include "mount/disk_folder.h"

struct fuse;
struct stat;

class FuseFolder {
public:
    // `image`: the image file's status, whose owner and time every file shows.
    FuseFolder(DiskFolder &folder, const struct stat &image);
    ~FuseFolder();
    FuseFolder(const FuseFolder &) = delete;
    FuseFolder &operator=(const FuseFolder &) = delete;

    // Mounts the folder on `dir`, with SIGINT, SIGTERM and SIGHUP set to
    // end the mount; false with a reason.
    bool mount(const std::string &dir, std::string &error);
    // Answers the kernel's calls until the folder is unmounted or a signal
    // ends it; 0 then.
    int serve();

    struct State;

private:
    std::unique_ptr<State> state;
    struct fuse *fuse_handle = nullptr;
    bool mounted_at = false;
    bool signals_set = false;
};
