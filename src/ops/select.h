// The directory entries each command that works on chosen files is offered, as records.
#pragma once

#include <cstdint>
#include <functional>

#include "core/directory.h"
#include "core/volume.h"

// One directory entry as the selection hands it over.
struct file_info {
    uint16_t filenumber; // entry number, from 1
    uint8_t filetype;    // type byte as stored
    char filename[11];   // 10-character name and a zero byte
    uint16_t start;      // entry bytes 214-215
    uint32_t length;     // data length (32 bits for opentype)
    uint16_t auto_run;   // entry bytes 218-219
};

// The record of entry n.
file_info file_info_of(unsigned n, const EntryView &e);

// Caller codes: which command the choice is for.
enum : uint8_t {
    SELECT_ERASE = 0, // erase and the integrity check
    SELECT_TO_PC = 1,
    SELECT_PACK = 2,
    SELECT_DISK_COPY = 3,
    SELECT_UNDELETE = 4,
};

// Whether an entry is offered to the caller: to the copy to the PC the
// files in use that it can convert (BASIC, code, snapshots, opentype); to
// the undelete the erased entries that still have a name; to the others
// every file in use.
bool offered(const EntryView &e, uint8_t caller);

// Reads the directory and puts a record for each entry offered to
// `caller` into `into` (room for one per directory entry), in directory
// order; `count` is how many. `progress`, when given, gets the figure
// (0 to 99) after each directory sector is read. A failed read ends the
// reading (reported).
DiskError read_offered(Volume &v, uint8_t caller, file_info *into, int &count,
                       const std::function<void(unsigned percent)> &progress);
