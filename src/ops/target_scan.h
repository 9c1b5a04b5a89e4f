// The scan of the target directory before a new file is written.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/files.h"
#include "core/volume.h"

enum class ScanResult { Done, Declined, Failed };

// Whether each file in use among the `count` entries at `entries` keeps
// its sector chain within its own map, for the sectors its count takes:
// sectors are allocated from the maps, so one of a chain outside them
// would be written over. A chain that runs outside its map is reported
// (ChainOutsideMap, `on_target` as its a) and gives false, as does a read
// that fails (reported). A chain that ends early, loops within its map or
// names an impossible sector claims nothing outside it.
bool chains_within_maps(Volume &v, uint8_t *entries, unsigned count, bool on_target);

// target_scan: walks the directory from its last entry to its first and
// builds the volume's map from the entries in use, replaced ones too. Each
// entry in use whose name `name` (10 characters, the pattern of a name
// comparison) matches is asked about (FileExists, in turn); a no ends the
// scan with Declined. Failed: a directory sector could not be read, two
// entries share a sector (DiskMapCorrupt), or a chain runs outside its
// map (chains_within_maps); all reported. `figure`, when
// given, is called after each directory sector is read with the share of
// the directory read before it.
ScanResult target_scan(Volume &v, const char *name, Target &target, const std::function<void(unsigned)> &figure);
