// Program-wide disk state and settings, and the disk operations: checked
// sector access with its one-sector cache, allocation maps, file streams.
#pragma once

#include <cstdint>

#include "disk/format.h"

// Settings (changed only by the drive settings screen).
extern uint8_t drive;        // BIOS drive of the +D/DISCiPLE disk: 0 A:, 1 B:
extern uint8_t MS_drive;     // DOS drive of the PC files: 2 = C:
extern uint8_t tracks;       // tracks per side: 80 or 40
extern uint8_t sides;        // sides: 2 or 1
extern uint8_t dir_size;     // directory tracks
extern int16_t origional_drive; // DOS drive current at start, restored at exit

// The sector in hand and its cache.
extern uint8_t buffer[512];
extern uint8_t last_track, last_sector; // last_sector 0: cache empty

// Allocation and streams.
extern uint8_t disk_FAT[MAP_BYTES];
extern uint8_t track, sector;         // sector in hand of a byte stream
extern uint8_t ret_track, ret_sector; // free sector found by get_sec
extern int16_t buf_pointer;           // next byte of a stream in buffer

// Resets every setting and the cache to their start values.
void reset_disk_state();

// Checked sector access: 0 done, 1 failed (already reported).
uint8_t load_sector(uint8_t t, uint8_t s);
int write_sector(uint8_t t, uint8_t s);

// Allocation maps.
int sector_used(const uint8_t *FAT, uint8_t t, uint8_t s);
int set_sec(uint8_t *FAT, uint8_t t, uint8_t s, uint8_t val);
uint8_t get_sec();

// File data streams.
int byte_to_spec(uint8_t byte, int &sectors, uint8_t *fF, uint32_t tl, uint32_t l);
// Reading: `sectors` starts as the entry's sector count; a chain that runs
// past it is reported as corrupt ("File FAT is corrupt."), so that every
// walk ends, loops included.
int byte_from_spec(int &sectors, const uint8_t *fF, uint32_t &length, uint32_t orig_len);
// Ends a written file: the rest of buffer is zeroed (so the last link is
// 0, 0), the sector in hand is marked in the file's map and in disk_FAT
// and written, the count raised and the figure closed with "100".
// 0 done, 1 failed (already reported, or an impossible sector).
int finish_spec_file(int &sectors, uint8_t *fF);

// The MS-DOS disk test: one raw read of track 0, side 0, sector 1 of
// `drive` into buffer, status ignored; true when byte 0 is 0xEB. The
// cache is emptied.
bool msdos_disk_test();
// The test as the menus make it before a command: on an MS-DOS disk shows
// "\nThis is a MSDOS disk!\nPress any key to continue.", waits for a key
// and returns true (the command is not to run).
bool refuse_msdos_disk();
