// What a PC file becomes when a command stores it: its kind by its name and
// length or by the user's word, its +D name, and the plan of its store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ops/store_pc_file.h"

// What a PC file is stored as.
enum class StoreAs : uint8_t { Auto, Basic, Listing, Code, Opentype, Snapshot, Tape };

// What the user gave beside the kind: the start address of code, the
// auto-run line (or code value), and whether code and opentype text has
// its line ends turned.
struct StoreOptions {
    std::optional<uint16_t> start;
    std::optional<uint16_t> auto_run;
    bool text = false;
};

// What a file of PC kind `kind` becomes unless `as` says: snapshots and
// tapes as they are, BASIC text a program, a SCREEN$ code, anything else
// opentype.
StoreAs settle_store_as(StoreAs as, PcKind kind);

// The +D name a PC file `base` (no directory) gives: its name without the
// extension that names the form it is stored in (loader.bas is the BASIC
// program loader, game.z80 the snapshot game, pic.scr the SCREEN$ pic).
std::string stored_name(const std::string &base, StoreAs kind);

// A +D name of 10 characters: `name` cut and padded with spaces.
std::string ten_of(const std::string &name);

// Whether `kind` keeps its length in a 16-bit file header.
inline bool store_has_header(StoreAs kind)
{
    return kind == StoreAs::Basic || kind == StoreAs::Listing || kind == StoreAs::Code;
}

// The plan of a store of PC file `base` of `size` bytes as `kind` (not a
// tape): the snapshot's form, or the type and details of a BASIC, code or
// opentype file. The target and the steps are the caller's.
StorePlan store_plan(const std::string &base, uint64_t size, StoreAs kind, PcKind identified,
                     const StoreOptions &options);
