// The two-list file selection screen that every command working on chosen files shows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/volume.h"
#include "ops/copy_tally.h"
#include "ops/select.h"

struct Session;

// A selection list of one record per directory entry, or nullptr after
// telling the user that memory is short.
std::unique_ptr<file_info[]> reserve_selection_list(const Geometry &g);
// Lets the user choose files among those offered to `caller`; the chosen
// records fill to_data (room for one per directory entry) in the order
// chosen. Returns how many (0 also after a failed read, short memory or no
// file to offer, each told).
int select_files(Volume &v, file_info *to_data, uint8_t caller);
// The files chosen for a command, in the order chosen: `count` records
// of `list` (0 when none were chosen, the list maybe not reserved).
struct ChosenFiles {
    std::unique_ptr<file_info[]> list;
    int count = 0;
};
// The frame of a command on chosen files: the list reserved, the files
// chosen among those offered to `caller` (select_files), and the screen
// cleared for the command when any were.
ChosenFiles choose_files(Volume &v, uint8_t caller);
// A copy command on chosen files: `copy` counts each file in the tally,
// which ends the command (tell_tally); nothing when none are chosen.
void copy_chosen_files(Session &s, uint8_t caller, void (*copy)(Session &, ChosenFiles &, CopyTally &));
// The row of each record, made once for a screen (the lists draw their 20
// rows again at every key): its first byte is the marker column, set by
// `marker` before each draw, so that a row goes out in one write.
class RowTexts {
public:
    const std::string &of(const file_info &f, char marker);

private:
    std::vector<std::string> texts; // by entry number
};
// Draws `size` records from column x_pos + 1, rows 4 to 23, the marker on
// record `pos` (-1: none), the window of 20 rows following it.
void show_array(const file_info *info, int pos, int x_pos, int size, RowTexts &rows);
