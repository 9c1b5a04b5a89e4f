// The menus' commands for packed archives and the single-drive disk copy,
// and the per-archive dialogues that the PC-file commands call.
#pragma once

#include <cstdint>

#include "ops/archive_file.h"
#include "ops/copy_tally.h"
#include "ops/select.h"

struct Session;

// The archive `name`, a DOS name relative to the current directory of the
// session's PC drive: its host path, and its name as the screens show it
// (shown_pc_name).
PcArchive pc_archive(const Session &s, const char *name);

// Main-menu item 4.
void spec_to_spec(Session &s);
// Main-menu item 5.
void pack(Session &s);

// Packs the files of data[0 .. data_len - 1] (read again by their entry
// numbers) into a new archive `filename` with the compression flag
// `compression`, showing the progress lines of menu item 5 (function 0)
// or of the disk copy (function 1); a file of the name is replaced only
// when `replace`. 0 done; -1 a chain ended before its sector count; 1 any
// other failure. Every failure has been reported; on a non-zero result the
// caller deletes the (partly written) archive.
int pack_file(Session &s, const char *filename, const file_info *data, uint8_t compression, int data_len, uint8_t function,
              bool replace);
// Unpacks one archive file onto the disk, with the screens of menu item 6
// (function 0) or of the disk copy (function 1), counting its files in
// `tally` when there is one. 0 to go on with the next archive (also after
// a file that is not an archive), other values stop.
int unpack_file(Session &s, const char *source_name, int function, CopyTally *tally = nullptr);
// Lists one archive; the line counter `lines` is shared by the archives of
// one command so that the listing pages across them. 0 to go on (also
// after a file that is not an archive).
int view_file(Session &s, const char *f_name, int16_t *lines);
