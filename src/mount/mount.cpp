// tarnwick mount IMAGE DIR: serves the disk as a folder at DIR, in the
// background (once mounted) or with -f in the foreground, until unmounted.
#include "cli/commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>

#include "mount/disk_folder.h"
#include "mount/fuse_folder.h"

namespace {

// Reads -o's comma-separated words into `read_only`; false for a word the
// mount does not take.
bool read_mount_options(const std::string &text, bool &read_only, std::string &unknown)
{
    std::stringstream words(text);
    for (std::string w; std::getline(words, w, ',');) {
        if (w == "ro")
            read_only = true;
        else if (w == "rw")
            read_only = false;
        else if (!w.empty()) {
            unknown = w;
            return false;
        }
    }
    return true;
}

// Opens the image and mounts it; then `mounted` (the background's word to
// the waiting parent) and the service until the unmount. The exit status.
int mount_and_serve(const std::string &image, const std::string &dir, const ImageOptions &options,
                    bool read_only, const std::function<void()> &mounted)
{
    struct stat image_stat {};
    if (stat(image.c_str(), &image_stat) != 0) {
        std::fprintf(stderr, "tarnwick: %s: %s\n", image.c_str(), std::strerror(errno));
        return EXIT_USAGE;
    }
    auto folder = DiskFolder::open(image, options, read_only);
    if (!folder)
        return EXIT_USAGE;
    FuseFolder fuse(*folder, image_stat);
    std::string error;
    if (!fuse.mount(dir, error)) {
        std::fprintf(stderr, "tarnwick: %s\n", error.c_str());
        return EXIT_FAILED;
    }
    mounted();
    return fuse.serve() == 0 ? EXIT_DONE : EXIT_FAILED;
}

// Standard input, output and error onto /dev/null: a mount in the
// background has no terminal to speak to.
void leave_terminal()
{
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0)
        return;
    for (int fd = 0; fd < 3; ++fd)
        dup2(null, fd);
    if (null > 2)
        close(null);
}

} // namespace

int cmd_mount(const CommandLine &cl)
{
    ImageOptions options;
    if (!read_image_options(cl, options))
        return EXIT_USAGE;
    if (cl.operands.size() != 2)
        return usage_error(cl, cl.operands.size() < 2 ? "which image and which directory?" : "one image and one directory only");
    bool read_only = false;
    std::string unknown;
    if (!read_mount_options(cl.value("mount-options"), read_only, unknown))
        return usage_error(cl, "-o " + unknown + ": not an option of the mount (ro, rw)");
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        std::fprintf(stderr, "tarnwick: /dev/fuse: %s (a mount needs FUSE)\n", std::strerror(errno));
        return EXIT_FAILED;
    }
    // The image by its whole path: the service leaves the current
    // directory, and checks the image's path at each write-back.
    char image[PATH_MAX], dir[PATH_MAX];
    if (!realpath(cl.operands[0].c_str(), image)) {
        std::fprintf(stderr, "tarnwick: %s: %s\n", cl.operands[0].c_str(), std::strerror(errno));
        return EXIT_USAGE;
    }
    if (!realpath(cl.operands[1].c_str(), dir)) {
        std::fprintf(stderr, "tarnwick: %s: %s\n", cl.operands[1].c_str(), std::strerror(errno));
        return EXIT_USAGE;
    }
    if (cl.has("foreground"))
        return mount_and_serve(image, dir, options, read_only, [] {});

    // In the background: a child opens, locks and mounts, while this
    // process waits for its word, so that a failure is said here and the
    // command returns only once the folder is there.
    int word[2];
    if (pipe(word) != 0) {
        std::perror("tarnwick: pipe");
        return EXIT_FAILED;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("tarnwick: fork");
        return EXIT_FAILED;
    }
    if (child == 0) {
        close(word[0]);
        setsid();
        const int status = mount_and_serve(image, dir, options, read_only, [&] {
            // Where the service cannot leave its directory, it keeps it
            // busy, and serves all the same; a parent gone before the word
            // leaves a mount that serves on.
            [[maybe_unused]] const int left = chdir("/");
            const char ok = 0;
            [[maybe_unused]] const ssize_t told = write(word[1], &ok, 1);
            close(word[1]);
            leave_terminal();
        });
        _exit(status);
    }
    close(word[1]);
    char ok = 1;
    const ssize_t n = read(word[0], &ok, 1);
    close(word[0]);
    if (n == 1 && ok == 0)
        return EXIT_DONE;
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return WEXITSTATUS(status);
    return EXIT_FAILED;
}
