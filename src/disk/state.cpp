// Program-wide disk state and settings, their start values, the MS-DOS test.
#include "disk/disk.h"

#include "platform/console.h"
#include "platform/diskette.h"

uint8_t drive = 0;
uint8_t MS_drive = 2;
uint8_t tracks = 80;
uint8_t sides = 2;
uint8_t dir_size = 4;
int16_t origional_drive = 2;

uint8_t buffer[512];
uint8_t last_track = 0, last_sector = 0;
uint8_t disk_FAT[MAP_BYTES];
uint8_t track = 0, sector = 0;
uint8_t ret_track = 0, ret_sector = 0;
int16_t buf_pointer = 0;

void reset_disk_state()
{
    dir_size = 4;
    drive = 0;
    MS_drive = 2;
    tracks = 80;
    sides = 2;
    last_sector = 0;
}

bool msdos_disk_test()
{
    // Bytes left from before must not decide when the read fails.
    buffer[0] = 0;
    int status = biosdisk(BIOS_READ, drive, 0, 0, 1, 1, buffer);
    if (status == STATUS_DISK_CHANGED) {
        // The read was not made. Look at the new disk, and leave the
        // change for the sector layer's next access to report.
        biosdisk(BIOS_READ, drive, 0, 0, 1, 1, buffer);
        mark_disk_changed(drive);
    }
    last_sector = 0;
    return buffer[0] == MSDOS_MARK;
}

bool refuse_msdos_disk()
{
    if (!msdos_disk_test())
        return false;
    cputs("\nThis is a MSDOS disk!\nPress any key to continue.");
    getch();
    return true;
}
