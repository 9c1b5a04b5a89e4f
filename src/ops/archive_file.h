// An archive file on the PC: how it is found and named, and its bytes read
// and written as the archive format's source and sink.
#pragma once

#include <cstdio>
#include <string>

#include "formats/archive.h"
#include "platform/atomic_file.h"

// An archive file on the PC: the host path it is opened by, and its name
// as the reports show it (the front end's way of naming it).
struct PcArchive {
    std::string host;
    std::string shown;
};

// Opens an archive to be read, never waiting in open(): nullptr with errno
// set when it cannot be, also for an empty path (no such drive), a
// directory (EISDIR) and anything else that is not a regular file (ENXIO).
FILE *open_archive(const std::string &host);

// Reads an open archive; closes it at the end.
class FileSource : public ArchiveSource {
public:
    explicit FileSource(FILE *f) : file(f) {}
    FileSource(const FileSource &) = delete;
    FileSource &operator=(const FileSource &) = delete;
    ~FileSource() override;
    size_t read(uint8_t *dest, size_t n) override;
    bool is_open() const { return file != nullptr; }
    // Where the next byte is read, and going back there; false on failure.
    long tell() const;
    bool seek(long at);

private:
    FILE *file;
};

// Writes an archive whole or not at all: the bytes go to a hidden file
// beside the name, which close() renames into place; an archive not closed
// (a failure, a stop, a kill) leaves the name as it was. A full or failing
// PC drive must not pass for a complete archive, so the close is checked
// too.
class FileSink : public ArchiveSink {
public:
    explicit FileSink(const std::string &host_path) : file(host_path, AtomicFile::Sync::RenameOnly) {}
    bool write(const uint8_t *bytes, size_t n) override;
    bool is_open() const { return file.stream() != nullptr; }
    // Makes the archive whole under its name (unless `replace` is false
    // and a file has the name by then); false when the last bytes could
    // not be written, error_number() telling why.
    bool close(bool replace = true) { return file.commit(replace); }
    int error_number() const { return file.error_number(); }

private:
    AtomicFile file;
};
