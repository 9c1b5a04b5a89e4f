// Opening the disk that a path names, with the back end its kind needs.
#pragma once

#include <memory>
#include <string>

#include "platform/diskette.h"

// `.mgt` and `.img` raw images (sides alternating, or side 0 first), `.dsk`
// and `.edsk` images and `/dev/fd*` drives through libdsk; `driver`, when
// not empty, names the libdsk driver to use for any path. nullptr with a
// one-line reason when the path cannot serve as a disk.
std::unique_ptr<Diskette> open_disk_image(const std::string &path, const std::string &driver,
                                          std::string &error);
// Makes a blank 800 KB raw image (all zeros, as a freshly formatted disk
// reads) at a path where no file is. False with a reason on failure.
bool create_blank_image(const std::string &path, std::string &error);
// Whether two paths name the same file (the same disk cannot be in both
// drives).
bool same_file(const std::string &a, const std::string &b);
