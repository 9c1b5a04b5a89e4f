// Erasing a file by clearing its type byte.
#include "ops/erase.h"

#include "core/files.h"

EraseResult erase_file(Volume &v, unsigned n, const std::function<bool()> &confirm)
{
    FileEntry e;
    if (stat_file(v, n, e))
        return EraseResult::Failed;
    if (!confirm())
        return EraseResult::Kept;
    return erase_entry(v, n) ? EraseResult::Failed : EraseResult::Erased;
}
