// The two drives and their BIOS service: dispatch to the back ends, empty
// drives and the disk-changed status after a swap.
#include "platform/diskette.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

bool stat_image_path(const std::string &path, struct stat &st, std::string &error)
{
    if (::stat(path.c_str(), &st) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = path + ": is a directory, not a disk image";
        return false;
    }
    return true;
}

std::string image_path_lost(const std::string &path, int fd)
{
    struct stat open_file, named;
    if (::fstat(fd, &open_file) != 0)
        return path + ": " + std::strerror(errno);
    if (::stat(path.c_str(), &named) != 0)
        return path + " was removed from the disk";
    // An inode number is unique only within its device, so both must match. A file renamed over
    // the path has another inode, while `fd` still reaches the old one.
    if (named.st_dev != open_file.st_dev || named.st_ino != open_file.st_ino)
        return path + " was replaced on the disk by another file";
    return "";
}

// Reads one sector at a time through the back end's own read() into a scratch buffer and stops at
// the first failure: `first` 3 and `count` 2 read sectors 3 and 4. A `count` of 0 reads nothing
// and gives STATUS_OK.
int Diskette::verify(int head, int cylinder, int first, int count)
{
    uint8_t data[SECTOR_BYTES];
    for (int s = first; s < first + count; ++s) {
        int status = read(head, cylinder, s, data);
        if (status != STATUS_OK)
            return status;
    }
    return STATUS_OK;
}

int DriveBay::biosdisk(int cmd, int drive, int head, int track, int sector, int nsects, void *buffer)
{
    if (drive < 0 || drive > 1)
        return STATUS_BAD_COMMAND;
    Slot &slot = slots[drive];
    // Answered before the checks for a disk and for a change, so an empty drive resets without
    // error and a pending change stays pending.
    if (cmd == BIOS_RESET) {
        if (slot.disk)
            slot.disk->reset();
        return STATUS_OK;
    }
    if (!slot.disk)
        return STATUS_NO_DISK;
    // Here `track` carries the highest cylinder and `sector` the sectors per track. This too
    // leaves a pending change for the next access.
    if (cmd == BIOS_SET_MEDIA) {
        slot.disk->set_media(track, sector);
        return STATUS_OK;
    }
    // The call that reports the change moves no data and uses up the flag, so the caller has to
    // repeat its command.
    if (slot.changed) {
        slot.changed = false;
        return STATUS_DISK_CHANGED;
    }
    auto *bytes = static_cast<uint8_t *>(buffer);
    switch (cmd) {
    case BIOS_READ:
    case BIOS_WRITE:
        // Sector numbers run on within one track side and never step to the next head or track. On
        // a failure the sectors before it have already been transferred.
        for (int i = 0; i < nsects; ++i) {
            int status = cmd == BIOS_READ
                             ? slot.disk->read(head, track, sector + i, bytes + i * SECTOR_BYTES)
                             : slot.disk->write(head, track, sector + i, bytes + i * SECTOR_BYTES);
            if (status != STATUS_OK)
                return status;
        }
        return STATUS_OK;
    case BIOS_VERIFY:
        return slot.disk->verify(head, track, sector, nsects);
    case BIOS_FORMAT:
        return slot.disk->format_track(head, track, bytes);
    default:
        return STATUS_BAD_COMMAND;
    }
}

// `drive` must be 0 or 1, as it is not checked here. The old disk is flushed before its back end
// is destroyed, and a failure of that flush is not reported.
void DriveBay::insert(int drive, std::unique_ptr<Diskette> disk, bool changed)
{
    Slot &slot = slots[drive];
    if (slot.disk) {
        std::string ignored;
        slot.disk->flush(ignored);
    }
    slot.disk = std::move(disk);
    slot.changed = changed;
    ++flush_count;
}

Diskette *DriveBay::disk_in(int drive) const { return drive >= 0 && drive <= 1 ? slots[drive].disk.get() : nullptr; }

std::string DriveBay::failure(int drive) const
{
    const Diskette *disk = disk_in(drive);
    return disk ? disk->failure() : "";
}

void DriveBay::mark_changed(int drive) { slots[drive].changed = true; }

DriveParams DriveBay::install_params(const DriveParams &p)
{
    DriveParams old = params;
    params = p;
    return old;
}

bool DriveBay::flush(std::string &error)
{
    ++flush_count;
    bool ok = true;
    // A failure in the first drive does not keep the second from being flushed.
    for (auto &slot : slots)
        if (slot.disk && !slot.disk->flush(error))
            ok = false;
    return ok;
}

void DriveBay::close()
{
    std::string ignored;
    for (auto &slot : slots) {
        if (slot.disk)
            slot.disk->flush(ignored);
        // Leaves the slot empty, so a second close(), such as the destructor's, finds nothing to
        // flush.
        slot.disk.reset();
        slot.changed = false;
    }
}
