// F2 at any key wait: another image into the current +D/DISCiPLE drive.
#include <cstdio>
#include <string>

#include "disk/disk.h"
#include "platform/console.h"
#include "platform/disk_image.h"
#include "platform/diskette.h"
#include "shell/shell.h"

namespace {
std::string image_driver;
}

void change_disk()
{
    char prompt[48];
    std::snprintf(prompt, sizeof prompt, "Disk image for drive %c: ", 'A' + drive);
    std::string path = console().ask_bottom_line(prompt);
    // Blanks around the answer are dropped; an empty answer cancels.
    size_t first = path.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return;
    path = path.substr(first, path.find_last_not_of(" \t\r") - first + 1);
    if (path.empty())
        return;
    if (Diskette *other = disk_in(1 - drive); other && same_file(other->name(), path)) {
        console().notice(path + " is in drive " + static_cast<char>('A' + 1 - drive) + ": already");
        return;
    }
    // The disk in the drive put in again: its lock is this program's own.
    if (Diskette *current = disk_in(drive); current && same_file(current->name(), path)) {
        mark_disk_changed(drive);
        last_sector = 0;
        return;
    }
    // The new disk is opened (and locked) before the old one is let go.
    std::string error;
    auto disk = open_disk_image(path, image_driver, error);
    if (!disk) {
        console().notice(error);
        return;
    }
    // What was written to the disk being taken out must reach its file
    // first; if it cannot, that disk stays in.
    if (Diskette *old = disk_in(drive); old && !old->flush(error)) {
        console().notice("disk not changed: " + error);
        return;
    }
    insert_disk(drive, std::move(disk), true);
    // The cache names a sector of the disk taken out.
    last_sector = 0;
}

void install_disk_change(const std::string &driver)
{
    image_driver = driver;
    set_f2_handler(change_disk);
}
