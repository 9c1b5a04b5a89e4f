// Names and type names, the directory listing and the file selection
// screen.
#pragma once

#include <cstdint>
#include <memory>

#include "core/volume.h"

// One directory entry as the selection screen hands it over.
struct file_info {
    uint16_t filenumber; // entry number, from 1
    uint8_t filetype;    // type byte as stored
    char filename[11];   // 10-character name and a zero byte
    uint16_t start;      // entry bytes 214-215
    uint32_t length;     // data length (32 bits for opentype)
    uint16_t auto_run;   // entry bytes 218-219
};

// Display name of a file type (low five bits count).
const char *file_type(int filetype);
// A +D/DISCiPLE name as an 8.3 PC name (dest: at least 13 bytes). No
// '/', '\' or control character survives into the result.
void MGT_to_MS(const char *in_file, char *dest);
// A PC name as a 10-character space-padded name and a zero (dest: 11).
void MS_to_MGT(const char *filename, char *dest);
// 1 when the name matches the pattern (`*` ends, `?` any character).
int compare(const char *name, const char *name2);

// Main-menu item 1.
int cat_disk(Volume &v);

// Caller codes of the selection screen.
enum : uint8_t {
    SELECT_ERASE = 0,
    SELECT_TO_PC = 1,
    SELECT_PACK = 2,
    SELECT_DISK_COPY = 3,
    SELECT_UNDELETE = 4,
};
// A selection list of one record per directory entry, or nullptr after telling the
// user that memory is short.
std::unique_ptr<file_info[]> reserve_selection_list(const Geometry &g);
// Lets the user choose files; the chosen records fill to_data (room for
// one per directory entry) in the order chosen. Returns how many.
int select_files(Volume &v, file_info *to_data, uint8_t caller);
void show_array(const file_info *info, int pos, int x_pos, int size);
