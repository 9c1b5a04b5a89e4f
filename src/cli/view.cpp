// tarnwick view: the files a packed archive holds, listed as ls lists a disk.
#include <cstdio>

#include "cli/commands.h"
#include "cli/listing.h"
#include "core/directory.h"
#include "ops/archive_file.h"
#include "ops/view.h"

// Takes exactly one archive, has view_archive collect its records, and turns each record head into
// a directory entry so that it can be listed with a running number. Bad usage, a file that does
// not open or an unknown first byte ends it before any listing.
int cmd_view(const CommandLine &cl)
{
    if (cl.operands.size() != 1)
        return usage_error(cl, cl.operands.empty() ? "which archive?" : "one archive only");
    const std::string &path = cl.operands[0];
    FileSource in(open_archive_input(path));
    if (!in.is_open())
        return EXIT_USAGE;
    ArchiveContents contents = view_archive(in);
    if (contents.outcome == ArchiveContents::Outcome::UnknownFlag) {
        std::fprintf(stderr, "tarnwick: %s: not a packed archive (its first byte is neither 0 nor 1)\n", path.c_str());
        return EXIT_USAGE;
    }
    {
        // The inner block ends the listing's life before the fault below is printed. An archive
        // cut short still has its collected records listed, then fails.
        FileListing out(cl.has("json"));
        unsigned number = 0;
        for (const RecordHeader &head : contents.records) {
            uint8_t bytes[entry::SIZE] = {};
            head.to_entry(bytes);
            out.add({file_info_of(++number, EntryView(bytes)), head.sectors()});
        }
    }
    if (contents.outcome == ArchiveContents::Outcome::EndOfFile) {
        std::fprintf(stderr, "tarnwick: %s: the archive ends inside a record\n", path.c_str());
        return EXIT_FAILED;
    }
    return EXIT_DONE;
}
