// A file that appears under its name only when it is whole: its bytes go
// to a file without a name that commit() links in, or to a hidden file
// beside it that commit() makes durable and renames into place. One not
// committed (an error, a stop, a kill) leaves the name as it was: the old
// file, or none. A name that stands for a device or a pipe is written in
// place instead.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/folder_index.h"

class AtomicFile {
public:
    // Whether commit() also makes the new file and its name durable on the
    // disk (fsync of the file and its directory): images are; PC files are
    // whole-or-absent after a kill without it, as the rename alone gives.
    enum class Sync { Durable, RenameOnly };
    // What the caller knows of the entry that has `path`: nothing, or that
    // it has just seen there is none (so it is not looked for again).
    enum class Entry { Unknown, Absent };
    // Begins the file that `path` is to name (through a symbolic link, the
    // file the link points to). A PC file (RenameOnly) for a name that no
    // entry has is made without a name where the file system can (Linux's
    // O_TMPFILE): a kill then leaves nothing behind. Any other takes a
    // hidden name beside `path`, and hidden files that a killed run left
    // in that directory are removed first (at the first such file of a
    // run in that directory). When the file cannot be made, or the name is
    // a directory's, or a PC file's name is an open disk image's (EBUSY),
    // stream() is nullptr and error_number() tells why.
    explicit AtomicFile(const std::string &path, Sync sync = Sync::Durable, Entry entry = Entry::Unknown);
    // Removes the file unless it was committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Where the bytes go. descriptor() is the same file's, for writing
    // with write() while nothing waits in the stream's buffer.
    FILE *stream() const { return out; }
    int descriptor() const;
    // Writes out the bytes (and syncs them when durable) and gives the
    // file its name: a file without a name is linked to it; a hidden one
    // gets the permission bits of the file it replaces (or those a new
    // file gets under the umask) and is renamed over the name (and the
    // directory synced when durable). False with error_number() set when
    // any step fails; the file is then gone and the name as it was. With
    // `replace` false a file that has the name by then is kept, and the
    // commit fails with EEXIST; with `replace` true it is replaced, as the
    // rename of a hidden file replaces it.
    bool commit(bool replace = true);
    int error_number() const { return failure; }
    // Whether the bytes go straight to what the name stands for (a device
    // or a pipe) rather than to a file of their own.
    bool in_place() const { return direct; }
    // The hidden file's path; "" for a file without a name.
    const std::string &temporary() const { return temp; }

    // Makes every later file take a hidden name, as on a file system that
    // has no files without a name, so that tests reach that way too.
    static void hidden_names_only(bool only);

private:
    bool start_unnamed(const std::string &dir);
    bool take_hidden_name();
    void open_stream(int fd);
    void discard();

    std::string path, temp;
    FILE *out = nullptr;
    bool direct = false;  // written in place: not a regular file
    bool unnamed = false; // no name yet: linked in at the commit
    Sync sync;
    int failure = 0;
    // The name's folder, told of the new name at the commit.
    std::optional<FolderAddition> addition;
    // The stream's buffer, of the size the C library gives a file on a
    // disk of 4 KB blocks, given so that it does not ask the file's size.
    std::unique_ptr<char[]> buffer;
};
