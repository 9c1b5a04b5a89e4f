// The number of directory tracks a disk's own files bear witness to.
#pragma once

#include <cstdint>
#include <span>

#include "core/files.h"

// What the files in use say of the directory tracks of their disk.
struct DirTracksAgreement {
    uint8_t tracks = 0;    // the count most files agree with; 0: none agrees with any
    unsigned agreeing = 0; // the files that agree with it
    unsigned told = 0;     // the files given that have sectors
};

// A file's map numbers the data sectors from the first track after the
// directory, its chain names sectors by track and sector: the two agree
// under one count of directory tracks only. Each of the files in use
// `files` (from the directory the volume reads) agrees with a count when
// its chain, followed from the first sector for the file's sector count,
// ends there without a sector twice, and takes exactly the sectors its
// map names under that count, each a data sector. Every count the
// geometry can take is tried; the one most files agree with wins, and of
// counts as many files agree with, the one in use, else the smallest.
// The volume's geometry is as before.
DirTracksAgreement agreed_dir_tracks(Volume &v, std::span<const FileEntry> files);
