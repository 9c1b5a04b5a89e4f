// F2 at any key wait: another image into the current +D/DISCiPLE drive.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "console/console.h"
#include "platform/disk_image.h"
#include "menus/session.h"
#include "ops/drive_geometry.h"
#include "menus/shell.h"

namespace {

bool exists(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// Asks on the bottom line whether a blank disk is to be made under a name
// that no file has. N and Escape answer no; any other key does too, and
// goes on to the wait F2 was pressed at.
bool ask_to_make(const std::string &path)
{
    console().notice(path + " does not exist. Make it as a blank disk (Y/N)?");
    const uint16_t key = console().read_key();
    const int c = key & 0xFF;
    if (c == 'Y' || c == 'y')
        return true;
    if (c != 'N' && c != 'n' && key != KEY_CODE_ESCAPE)
        unget_key(key);
    return false;
}

} // namespace

void change_disk(Session &s)
{
    Volume &v = s.vol;
    DriveBay &bay = v.bay();
    char prompt[48];
    std::snprintf(prompt, sizeof prompt, "Disk image for drive %c: ", 'A' + v.drive);
    std::string path = console().ask_bottom_line(prompt);
    // Blanks around the answer are dropped; an empty answer cancels.
    size_t first = path.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return;
    path = path.substr(first, path.find_last_not_of(" \t\r") - first + 1);
    if (path.empty())
        return;
    if (Diskette *other = bay.disk_in(1 - v.drive); other && same_file(other->name(), path)) {
        console().notice(path + " is in drive " + static_cast<char>('A' + 1 - v.drive) + ": already");
        return;
    }
    // The disk in the drive put in again: its lock is this program's own.
    if (Diskette *current = bay.disk_in(v.drive); current && same_file(current->name(), path)) {
        bay.mark_changed(v.drive);
        v.forget_cache();
        return;
    }
    // The new disk is opened (and locked) before the old one is let go.
    std::string error;
    // A name no file has: made as a blank disk when the user says so;
    // otherwise the open below tells that it is not there.
    if (!exists(path) && ask_to_make(path) && !create_formatted_image(path, s.driver, 80, 2, false, error)) {
        console().notice(error);
        return;
    }
    auto disk = open_disk_image(path, s.driver, error);
    if (!disk) {
        console().notice(error);
        return;
    }
    // What was written to the disk being taken out must reach its file
    // first; if it cannot, that disk stays in.
    if (Diskette *old = bay.disk_in(v.drive); old && !old->flush(error)) {
        console().notice("disk not changed: " + error);
        return;
    }
    bay.insert(v.drive, std::move(disk), true);
    take_disk_geometry(v);
    // The cache names a sector of the disk taken out.
    v.forget_cache();
}

void install_disk_change(Session &s)
{
    set_f2_handler([&s] { change_disk(s); });
}
