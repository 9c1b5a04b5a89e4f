// Erasing a file by clearing its type byte.
#include "ops/erase.h"

#include "core/directory.h"

// Loads the directory sector before asking, so a failed read ends before the question, and a
// refusal returns with the type byte untouched.
EraseResult erase_file(Volume &v, unsigned n, const std::function<bool()> &confirm)
{
    uint8_t t = entry_track(n), s = entry_sector(n);
    if (v.load_sector(t, s))
        return EraseResult::Failed;
    if (!confirm())
        return EraseResult::Kept;
    EntryView(v.buffer + entry_offset(n)).set_type(0);
    if (v.write_sector(t, s))
        return EraseResult::Failed;
    return EraseResult::Erased;
}
