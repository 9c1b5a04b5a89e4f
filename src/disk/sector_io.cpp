// load_sector and write_sector: address checks, the one-sector cache, and
// a message or question for every BIOS status.
#include <cstring>

#include "disk/disk.h"
#include "platform/diskette.h"
#include "shell/prompts.h"

namespace {

// Head and cylinder of a track code; false when the drive settings have
// no such track (the cylinder to report is left in `cylinder`).
bool translate(uint8_t t, int &head, int &cylinder)
{
    head = 0;
    cylinder = t;
    if (t >= 128 && t <= 207) {
        head = 1;
        cylinder = t - 128;
    }
    return !(cylinder > tracks - 1 || (head == 1 && sides == 1));
}

// Reports the statuses that reading and writing share; false when the
// status is not one of them.
bool report_common(int status, uint8_t t, uint8_t s)
{
    switch (status) {
    case STATUS_BAD_SECTOR:
        errorpf("Track %u, sector %u is corrupt.", t, s);
        return true;
    case STATUS_BAD_TRACK:
        errorpf("Track %u is corrupt.", t);
        return true;
    case STATUS_UNSUPPORTED_TRACK:
        errorpf("Track %u is unsupported.", t);
        return true;
    case STATUS_NO_DISK:
        errorp("No disk in drive.\n", 1);
        return true;
    default:
        return false;
    }
}

bool ask_disk_changed() { return (errorp("Disk has changed. Ignore (Y/N)?\n", 0) | 0x20) == 'y'; }

// Set while the disk-change test reads track 0, sector 1: a drive that
// reports a change again then gets the question at once, instead of one
// more test read inside the test (which would never end).
bool in_change_test = false;

// The MS-DOS disk test of a changed disk: reads track 0, sector 1 into
// buffer with load_sector (which reports its own failures); true when the
// disk is an MS-DOS disk. Only a successful read decides: after a failed
// one, buffer still holds older bytes. The cache is emptied first: it
// names a sector of the disk taken out.
bool changed_disk_is_msdos()
{
    last_sector = 0;
    in_change_test = true;
    bool read = load_sector(0, 1) == 0;
    in_change_test = false;
    return read && buffer[0] == MSDOS_MARK;
}

} // namespace

uint8_t load_sector(uint8_t t, uint8_t s)
{
    for (;;) {
        // last_sector 0 names no sector: (0, 0) must not pass as cached.
        if (last_sector != 0 && t == last_track && s == last_sector)
            return 0;
        int head, cylinder;
        if (!translate(t, head, cylinder)) {
            errorpf("Impossible track:%u", cylinder);
            return 1;
        }
        if (s < 1 || s > 10) {
            errorpf("Impossible sector :%u", s);
            return 1;
        }
        // A failed read leaves buffer as it was, so the cache stays true.
        uint8_t data[512];
        int status = biosdisk(BIOS_READ, drive, head, cylinder, s, 1, data);
        if (status == STATUS_OK) {
            std::memcpy(buffer, data, sizeof data);
            last_track = t;
            last_sector = s;
            return 0;
        }
        if (status == STATUS_DISK_CHANGED) {
            if (in_change_test) {
                if (!ask_disk_changed())
                    return 1;
                continue;
            }
            if (changed_disk_is_msdos()) {
                errorp("This is a MSDOS disk, not a spectrum disk!", 1);
                last_sector = 0;
                return 1;
            }
            if (!ask_disk_changed())
                return 1;
            continue;
        }
        if (!report_common(status, t, s))
            errorpf("biosdisk read error number %u on track %u sector %u.", status, t, s);
        return 1;
    }
}

int write_sector(uint8_t t, uint8_t s)
{
    for (;;) {
        int head, cylinder;
        if (!translate(t, head, cylinder)) {
            errorpf("Impossible track :%u", cylinder);
            return 1;
        }
        if (s < 1 || s > 10) {
            errorpf("Impossible sector :%u", s);
            return 1;
        }
        int status = biosdisk(BIOS_WRITE, drive, head, cylinder, s, 1, buffer);
        if (status == STATUS_OK) {
            last_track = t;
            last_sector = s;
            return 0;
        }
        if (status == STATUS_WRITE_PROTECTED) {
            if ((errorp("\nDisk is write-protected. Try again (Y/N)?\n", 0) | 0x20) != 'y')
                return 1;
            continue;
        }
        if (status == STATUS_DISK_CHANGED) {
            // Look at track 0, sector 1 without losing the data to write.
            uint8_t kept[512];
            std::memcpy(kept, buffer, sizeof kept);
            bool msdos = changed_disk_is_msdos();
            std::memcpy(buffer, kept, sizeof kept);
            last_sector = 0;
            if (msdos) {
                errorp("This is a MSDOS disk, not a spectrum disk!", 1);
                return 1;
            }
            if (!ask_disk_changed())
                return 1;
            continue;
        }
        if (!report_common(status, t, s))
            errorpf("biosdisk write error number %u on track %u sector %u.", status, t, s);
        return 1;
    }
}
