// The program-wide disk state and settings, with their start values.
#include "disk/disk.h"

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
    biosdisk(BIOS_READ, drive, 0, 0, 1, 1, buffer);
    last_sector = 0;
    return buffer[0] == MSDOS_MARK;
}
