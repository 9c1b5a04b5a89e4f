// The program's entry: the command line, the disks and the console.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/diskette.h"
#include "platform/headless_console.h"
#include "platform/pcdrive.h"
#include "platform/raw_image.h"
#include "shell/shell.h"

int main(int argc, char **argv)
{
    const char *image_a = "tarnwick.mgt";
    // Each argument replaces the one before it: given "a.mgt b.mgt", only b.mgt is opened.
    for (int i = 1; i < argc; ++i)
        image_a = argv[i];
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) {
        std::fprintf(stderr, "tarnwick: cannot read the current directory\n");
        return 2;
    }
    pc_drives_reset(cwd);
    std::string error;
    auto disk = RawImage::open(image_a, RawImage::Order::Alternating, error);
    if (!disk) {
        std::fprintf(stderr, "tarnwick: %s\n", error.c_str());
        return 2;
    }
    insert_disk(0, std::move(disk), false);
    HeadlessConsole headless(STDIN_FILENO, stdout);
    // The console is handed over by address, so `headless` has to outlive the call to tarnwick().
    set_console(&headless);
    int status;
    try {
        status = tarnwick();
    } catch (const KeyboardEnded &) {
        // The exception leaves tarnwick() before its last lines, so the disks are closed here as
        // well as after a normal exit.
        close_disks();
        std::fprintf(stderr, "tarnwick: keyboard input ended\n");
        return 3;
    }
    close_disks();
    return status;
}
