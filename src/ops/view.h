// Viewing: what a packed archive holds, as data to list.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/archive.h"

struct ArchiveContents {
    enum class Outcome : uint8_t {
        Listed,      // read to its end-of-archive byte
        CantOpen,    // the file cannot be opened (nothing else is set)
        UnknownFlag, // a flag other than 0 or 1, or an empty file
        EndOfFile,   // the archive ends inside a record: the records before it are listed
    };
    Outcome outcome = Outcome::Listed;
    uint8_t flag = PLAIN;
    int error = 0; // CantOpen: errno
    std::vector<RecordHeader> records;
};

// The records of an archive, their blocks stepped over unread.
ArchiveContents view_archive(ArchiveSource &in);
// view_file: the same for the archive file at the host path `host`.
ArchiveContents view_file(const std::string &host);
