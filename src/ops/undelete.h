// Undeleting: the disk map of the files in use, the check of an erased file, and its restoring.
#pragma once

#include <cstdint>
#include <functional>

#include "core/volume.h"

// build_disk_map: the volume's map made the union of the maps of the
// entries in use (erased ones do not count). Two of them sharing a sector
// is reported (Problem::DiskMapCorrupt) and fails, as does a failed read
// (reported). `progress`, when given, gets the figure (up to 100) after
// each directory sector is read.
DiskError build_disk_map(Volume &v, const std::function<void(unsigned percent)> &progress);

enum class ErasedFileCheck : uint8_t {
    Sound,       // its sectors are free and its chain agrees with its map and count
    Overwritten, // a file in the volume's map has taken one of its sectors
    Corrupt,     // the chain ends early, runs on, loops, leaves the map, or misses some of it
    ChainUnread, // a sector of the chain could not be read (reported)
    EntryUnread, // its directory sector could not be read (reported)
};

// Checks erased entry n against the volume's map (built by build_disk_map),
// then walks its chain against its own map and sector count; the walk may
// read any sector the chain names (the reader judges impossible ones).
// `walk_starts`, when given, is called once the map test has passed,
// before the walk. A sound file's directory sector is in the buffer again
// at the end.
ErasedFileCheck check_erased_file(Volume &v, unsigned n, const std::function<void()> &walk_starts);

// Into `type`: the type that the file header of erased entry n names (1
// to 4), when its data begin with the entry's copy of the header; 0
// otherwise. A failed read is reported.
DiskError header_type(Volume &v, unsigned n, uint8_t &type);

enum class RestoreResult : uint8_t {
    Restored,
    NotThatType, // types 1 to 4: the header byte in the entry names another type; or type 0
    Failed,      // the read or the write failed (reported)
};

// Gives entry n the type byte `type` (1 BASIC ... 11 execute) and writes
// it; for types 1 to 4 the entry's copy of the file header must agree.
// The file's map is then added to the volume's, so that files restored
// after it are tested against it.
RestoreResult restore_file(Volume &v, unsigned n, uint8_t type);
