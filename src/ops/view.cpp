// Viewing an archive: its flag and its records' headers.
#include "ops/view.h"

#include <cerrno>

#include "ops/archive_file.h"

// Walks an archive record by record, keeping each header and skipping the blocks, and returns the
// outcome with the list. A header is stored before its blocks are skipped, so a record that breaks
// off in its blocks is still listed.
ArchiveContents view_archive(ArchiveSource &in)
{
    ArchiveContents c;
    if (read_flag(in, c.flag) != ArchiveError::None) {
        c.outcome = ArchiveContents::Outcome::UnknownFlag;
        return c;
    }
    do {
        RecordHeader head;
        if (read_record_header(in, head) != ArchiveError::None) {
            c.outcome = ArchiveContents::Outcome::EndOfFile;
            return c;
        }
        c.records.push_back(head);
        if (skip_blocks(in) != ArchiveError::None) {
            c.outcome = ArchiveContents::Outcome::EndOfFile;
            return c;
        }
    } while (another_record(in));
    return c;
}

ArchiveContents view_file(const std::string &host)
{
    // errno is taken only when the open failed; otherwise view_archive sets the outcome.
    FileSource in(open_archive(host));
    if (!in.is_open()) {
        ArchiveContents c;
        c.outcome = ArchiveContents::Outcome::CantOpen;
        c.error = errno;
        return c;
    }
    return view_archive(in);
}
