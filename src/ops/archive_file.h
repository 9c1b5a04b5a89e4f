// An archive file on the PC drive: how its reports name it, and its bytes
// read and written as the archive format's source and sink.
#pragma once

#include <cstdio>
#include <string>

#include "formats/archive.h"

// An archive named relative to the current directory of the PC drive
// (`pc_drive`: 2 for C:).
struct PcArchive {
    const char *name;
    int pc_drive;
    // "C:\dir\name" with the current directory as it stands (empty in the
    // root, so that two backslashes stand together).
    std::string shown() const;
};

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

// Writes an archive; a full or failing PC drive must not pass for a
// complete archive, so the close is checked too.
class FileSink : public ArchiveSink {
public:
    explicit FileSink(FILE *f) : file(f) {}
    FileSink(const FileSink &) = delete;
    FileSink &operator=(const FileSink &) = delete;
    ~FileSink() override;
    bool write(const uint8_t *bytes, size_t n) override;
    bool is_open() const { return file != nullptr; }
    // Closes the file; false when the last bytes could not be written.
    bool close();

private:
    FILE *file;
};
