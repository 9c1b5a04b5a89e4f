// The copy of one +D/DISCiPLE file to one PC file, converted on the way.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/files.h"
#include "ops/export.h"

// How the copy is to be made, as the caller decided it.
struct ToPc {
    std::string outfile;   // the PC file's host path, created or replaced
    std::string shown;     // the PC file as reports name it
    ExportForm form;       // the PC form
    // Whether the copy takes the place of a file that has the name (false:
    // such a file stays, and the copy fails, CannotWritePc with EEXIST),
    // and whether a read error keeps what was read so far (false: it
    // leaves no PC file).
    bool replace = true;
    bool keep_partial = true;
    // Whether the caller has just seen that no entry has `outfile`.
    bool absent = false;
};

struct ToPcProgress {
    std::function<void()> opened;         // the PC file is open: the copy starts
    std::function<void(unsigned)> figure; // the share done so far, 100 at the end
};

enum class ToPcResult {
    Copied,
    NotCopied, // no PC form, or a snapshot ended with its own message
    Stop,      // reported: the command stops
};

// The copy of the file `e` through export_file. A read error or a listing's
// line number above 9999 keeps what was written (unless not
// `keep_partial`); a PC file that cannot take the bytes is deleted
// (CannotWritePc).
ToPcResult copy_file_to_pc(Volume &v, const FileEntry &e, const ToPc &to, const ToPcProgress &progress);
