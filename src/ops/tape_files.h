// Tape files onto the disk and the disk's files as a tape, and the
// pictures of the screens a disk holds.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/volume.h"
#include "formats/tape.h"

// The moments import_tape tells of, for each file it makes, in this order.
struct TapeImportSteps {
    // Before anything else: whether the file of this name (10 characters)
    // from this block is to be stored at all, and under which name (the
    // step may give another); none takes every file as it is named.
    std::function<bool(std::string &, unsigned)> admit;
    // The file of this name (10 characters) is about to be written.
    std::function<void(const std::string &)> copying;
    // After each sector but the last: the share of the file written.
    std::function<void(unsigned)> figure;
    // After the last sector.
    std::function<void()> written;
};

struct TapeImported {
    unsigned stored = 0;
    unsigned declined = 0;   // names already on the disk that the user kept
    unsigned not_stored = 0; // damaged blocks, and files turned away or refused
    unsigned skipped = 0;    // blocks a ROM loader could not read
    bool failed = false;     // a disk error, a full disk or no libspectrum, reported: stopped there
};

// import_tape: each file of the tape (read_tape) written through
// write_file, in tape order. A name already on the disk is asked about
// (FileExists) and the old file erased only once the new one is written;
// a no keeps the old file and goes on with the next, as does a file that
// steps.admit turns away. A block without a
// header or of another flag is stored with a warning (TapeNoHeader,
// TapeOtherFlag); a damaged block is reported (TapeBlockDamaged, naming
// the tape and the block) and nothing is written for it. When libspectrum
// cannot be opened nothing is read: TapeLibraryMissing gives the reason,
// and the import fails.
TapeImported import_tape(Volume &v, std::span<const uint8_t> bytes, TapeKind kind, const std::string &tape_name,
                         const TapeImportSteps &steps);

// A file export_tap could not put on the tape.
struct TapeRefused {
    unsigned entry = 0;
    std::string name; // the 10 characters
    TapeRefusal reason = TapeRefusal::NotTapeType;
};
struct TapeExported {
    std::vector<uint8_t> bytes; // the .TAP
    std::vector<TapeRefused> refused;
    bool failed = false; // a file could not be read (reported): no tape
};

// export_tap: the files of these entries (from 1; free ones are passed
// over), in the order given, as one .TAP; the files a tape cannot hold
// are refused and the others still written.
TapeExported export_tap(Volume &v, std::span<const unsigned> entries);

enum class ScreenResult {
    Shown,
    NoScreen, // the file is no SCREEN$ and no 48K or 128K snapshot
    Failed,   // the file could not be read (reported)
};

// The screen::SIZE bytes of the screen that a file of type `type` holds
// in `data` (its data after the header of types 1-4): a code file of 6912
// bytes, a +D screen of 6912 bytes, or the screen a 48K or 128K snapshot
// shows. None for any other file.
std::optional<std::span<const uint8_t>> file_screen(uint8_t type, std::span<const uint8_t> data);
// screen_of: the PNG of the screen in entry `entry_no`: a code file of
// 6912 bytes, a +D screen of 6912 bytes, or the screen a 48K or 128K
// snapshot shows.
ScreenResult screen_of(Volume &v, unsigned entry_no, std::vector<uint8_t> &png);

// Whether a file of this type, length (the entry's) and sector count is
// one screen_of draws, told from the entry alone for a listing: its data
// are not read, so a damaged file may still be refused.
bool screen_by_entry(uint8_t type, uint32_t length, unsigned sectors);
