// The menus' side of the core's questions and reports: each rendered with
// the menus' own words at the moment the core meets it.
#pragma once

#include "core/interaction.h"
#include "ops/copy_tally.h"

// The operating system's words for why a PC file failed (an errno value;
// 0, where none was kept, as an input/output error).
const char *reason(unsigned error);

// A progress figure in place of the last: "\b\b\b%3u".
void progress_figure(unsigned percent);

// The closing line of a copy command, "3 files copied, 1 skipped, 0
// failed.", on a line of its own, and a key.
void tell_tally(const CopyTally &t);
// The closing line of pack, erase and undelete, "2 files packed.", on a
// line of its own, and a key.
void tell_done(unsigned files, const char *done);

class MenuInteraction : public Interaction {
public:
    bool retry(const Report &r) override;
    void problem(const Report &r) override;
    bool confirm(const Report &r) override;
};
