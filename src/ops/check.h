// The read-only integrity check of a file: entry, map, chain and header against each other.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// The four checks of entry n, reading only: 1 type against header byte
// (types 1 to 4 by their low five bits); 2 the other entries in use whose
// maps share a sector with the file's; 3 the chain against the entry's
// count and map (an impossible address ends the walk unread); 4 (type byte
// below 5) the data's first 9 bytes against the entry's header copy.
// `found`, when given, gets each finding as it is made.
CheckResult check_file(Volume &v, unsigned n, const std::function<void(const CheckFinding &)> &found);
