// The entries offered to each caller, read from the directory as records.
#include "ops/select.h"

#include <cstring>

#include "formats/kinds.h"

// Turns directory entries into records: read_offered walks the directory, offered decides by
// caller code which entries count, and file_info_of copies each one out, so that a record does not
// depend on the entry's bytes afterwards.
file_info file_info_of(unsigned n, const EntryView &e)
{
    file_info f{};
    f.filenumber = static_cast<uint16_t>(n);
    f.filetype = e.type();
    std::memcpy(f.filename, e.bytes() + entry::NAME, entry::NAME_LEN);
    f.filename[entry::NAME_LEN] = 0;
    f.start = e.start();
    f.length = e.length();
    f.auto_run = e.auto_run();
    return f;
}

bool offered(const EntryView &e, uint8_t caller)
{
    switch (caller) {
    case SELECT_TO_PC:
        return e.in_use() && has_pc_form(e.type());
    case SELECT_UNDELETE:
        return e.erased();
    default:
        return e.in_use();
    }
}

DiskError read_offered(Volume &v, uint8_t caller, file_info *into, int &count,
                       const std::function<void(unsigned percent)> &progress)
{
    // The count rises as records are stored, so after a failed read it covers those already taken.
    count = 0;
    DirectoryWalk walk;
    // With a dir_size of 4, 20 sectors done give 200 / 4 = 50.
    if (progress)
        walk.sector_read = [&](unsigned done) { progress(done * 10 / v.geo.dir_size); };
    walk.visit = [&](unsigned n, EntryView e) {
        if (offered(e, caller))
            into[count++] = file_info_of(n, e);
        return true;
    };
    return walk_directory(v, walk);
}
