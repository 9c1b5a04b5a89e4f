// Advisory locks on image files, so that two programs never write one
// image at once: exclusive for an image opened for writing, shared for one
// opened for reading only.
#pragma once

#include <memory>
#include <string>

class ImageLock {
public:
    // Locks the file `path` names, without waiting. nullptr with
    // "PATH: in use by another program" when another open file holds a
    // lock that this one conflicts with, or the system's reason when the
    // file cannot be opened to be locked.
    static std::unique_ptr<ImageLock> take(const std::string &path, bool exclusive, std::string &error);
    // The same kind of lock on `fd`, a new file that no other program knows
    // yet (an image's replacement, locked before it is renamed into place).
    // nullptr when the lock cannot be had.
    static std::unique_ptr<ImageLock> on_new_file(int fd, bool exclusive);
    // Whether some open image, of this program or another, holds a lock
    // on the file `path` names: an exclusive lock cannot be had on it at
    // once. False when the file cannot be opened to look.
    static bool held(const std::string &path);
    ~ImageLock();
    ImageLock(const ImageLock &) = delete;
    ImageLock &operator=(const ImageLock &) = delete;

    // Turns a shared lock into an exclusive one. False, with the shared
    // lock held again, when another program holds a lock on the file too.
    bool make_exclusive();
    bool exclusive() const { return is_exclusive; }
    // "" while `path` names the locked file; else why not, as
    // image_path_lost() gives it.
    std::string lost(const std::string &path) const;

private:
    ImageLock(int descriptor, bool exclusive) : fd(descriptor), is_exclusive(exclusive) {}
    int fd;
    bool is_exclusive;
};
