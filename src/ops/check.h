// The read-only integrity check of a file: entry, map, chain and header against each other.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/directory.h"
#include "core/volume.h"

// What the four checks find, in the order they find it. The notes that a
// check passed, and the start of check 2's scan, are findings too, so that
// a front end can show them at their moment.
enum class Finding : uint8_t {
    TypeMismatch,   // 1: a type 1 to 4 whose header byte names another type
    SharingScan,    // 2 begins: the other entries are read
    SharesSectors,  // 2: the entry in use `name` shares a sector with the file
    SectorsIntact,  // 2: no other entry in use does
    ChainMissing,   // 3: a link of 0, 0 before the count is reached
    ChainBadTrack,  // 3: an impossible track code, `value`
    ChainBadSector, // 3: an impossible sector number, `value`
    ChainNotInMap,  // 3: a sector the map does not name, or one visited twice
    ChainTooLong,   // 3: the chain runs on past the count
    MapNotCovered,  // 3: the map names sectors the chain never reached
    ChainIntact,    // 3: chain, count and map agree
    HeaderMismatch, // 4: the data do not start with the entry's copy of the header
    // What get needs, after the four checks (CheckScope::WhatGetNeeds):
    FileHeaderDisagrees, // a type byte with flag bits: the data's header is of another type or length
    LengthPastChain,     // the file is read as `value` bytes, more than its sectors hold
    LinePastProgram,     // a BASIC line runs past the end of the program
    ListingLineNumber,   // a BASIC line number above 9999, `value`, ends the listing
};

struct CheckFinding {
    Finding what;
    unsigned value = 0;
    std::string name; // 10 characters
};

struct CheckResult {
    DiskError error; // a read failed (reported): the checks stopped there
    std::vector<CheckFinding> findings;
    // No check found a fault (and none was stopped by a failed read).
    bool intact() const;
};

// Whether a finding is a fault (rather than a pass or the start of a scan).
bool is_fault(Finding f);

// Check 1 of an entry (256 bytes): false for a type 1 to 4 whose header
// copy's type byte names another type.
bool type_matches_header(const uint8_t *entry);
// Check 4: whether the entry's type byte as stored (below 5) gives the data
// a header, and whether the data's first 9 bytes are the entry's copy.
inline bool header_is_checked(const uint8_t *entry) { return entry[entry::TYPE] < KIND_SNAP48; }
bool header_matches_data(const uint8_t *entry, const uint8_t *data);

// The checks of the files of one disk, reading only. The directory is read
// once, at the first file's check 2, and its maps kept for the files after
// it: checking every file costs one pass over the directory, not one a file.
// A change of disk reported since makes the next check 2 read it again.
// The integrity check of the four checks alone, or with what get needs
// of a file to copy it: a length its chain holds, a BASIC program whose
// lines end within it, a header as a tape needs it.
enum class CheckScope : uint8_t { Integrity, WhatGetNeeds };

class DiskCheck {
public:
    explicit DiskCheck(Volume &vol, CheckScope what = CheckScope::Integrity) : v(vol), scope(what) {}

    // The four checks of entry n: 1 type against header byte (types 1 to
    // 4 by their low five bits); 2 the other entries in use whose maps
    // share a sector with the file's; 3 the chain against the entry's count
    // and map (an impossible address ends the walk unread); 4 (type byte
    // below 5) the data's first 9 bytes against the entry's header copy.
    // `found`, when given, gets each finding as it is made.
    CheckResult check(unsigned n, const std::function<void(const CheckFinding &)> &found);

private:
    // The entries in use as the directory holds them, in its order.
    struct InUse {
        unsigned n;
        std::string name;
        uint8_t map[MAP_BYTES];
    };
    // Reads the directory into `in_use`, `claimed` and `claimed_twice`.
    DiskError read_directory();
    // The checks of what get needs, of the entry `e` (a copy) whose chain
    // the four checks found intact or not.
    using Note = std::function<void(Finding, unsigned)>;
    DiskError check_what_get_needs(const EntryView &e, bool chain_intact, const Note &note);

    Volume &v;
    CheckScope scope;
    bool directory_read = false;
    unsigned read_at_change = 0; // the volume's disk_changes() when it was read
    std::vector<InUse> in_use;
    // The sectors that one entry in use or more claims, and those that
    // two or more claim: a file in use can share a sector only through
    // the second, a free entry only through the first.
    uint8_t claimed[MAP_BYTES] = {};
    uint8_t claimed_twice[MAP_BYTES] = {};
};

// The checks of one file (DiskCheck::check on a disk of that file alone).
CheckResult check_file(Volume &v, unsigned n, const std::function<void(const CheckFinding &)> &found);
