// Opening the disk that a path names, with the back end its kind needs.
#pragma once

#include <memory>
#include <string>

#include "platform/diskette.h"

// `.mgt` and `.img` raw images (sides alternating, or side 0 first), `.dsk`
// and `.edsk` images and `/dev/fd*` drives through libdsk; `driver`, when
// not empty, names the libdsk driver to use for any path. nullptr with a
// one-line reason when the path cannot serve as a disk.
std::unique_ptr<Diskette> open_disk_image(const std::string &path, const std::string &driver, OpenFor purpose,
                                          std::string &error);
inline std::unique_ptr<Diskette> open_disk_image(const std::string &path, const std::string &driver,
                                                 std::string &error)
{
    return open_disk_image(path, driver, OpenFor::Writing, error);
}
// Whether a path's name has the extension of an image kind.
bool has_image_extension(const std::string &path);
// Makes a blank 800 KB raw image (all zeros, as a freshly formatted disk
// reads; a .mgt or .img name) at a path where no file is, as
// create_formatted_image() makes one. False with a reason on failure.
bool create_blank_image(const std::string &path, std::string &error);
// Makes a blank formatted image of `cylinders` x `heads` at `path`, of the
// kind its name gives (or made by libdsk's `driver` when not empty): a raw
// .mgt or .img image all zeros (80x2, 80x1 or 40x1), a .dsk (libdsk's
// "dsk" driver) or .edsk ("edsk") image with 10 sectors of 512 bytes, all
// zeros, on every track. The image takes the name only once it is
// complete. A file that has the name is kept unless `replace`, and while
// another program has it locked. False with a reason on failure.
bool create_formatted_image(const std::string &path, const std::string &driver, int cylinders, int heads,
                            bool replace, std::string &error);
// Whether two paths name the same file (the same disk cannot be in both
// drives).
bool same_file(const std::string &a, const std::string &b);
