// The disk as files: an entry read and written whole, found by name and
// listed, renamed and erased; a file's data opened as a byte source, a new
// file made through a byte sink; and the free space.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/chain.h"
#include "core/directory.h"
#include "core/volume.h"
#include "core/byte_stream.h"

// One directory entry as read: its number and a copy of its 256 bytes,
// which stay true while the disk's sectors pass through the volume.
struct FileEntry {
    unsigned number = 0; // from 1; 0: no entry
    std::array<uint8_t, entry::SIZE> bytes{};

    EntryView view() { return EntryView(bytes.data()); }
    // A view of the copy for reading (the view type serves both).
    EntryView view() const { return EntryView(const_cast<uint8_t *>(bytes.data())); }
    std::string name() const { return view().name(); } // the 10 characters
};

// stat: entry `number` (from 1), free or not.
DiskError stat_file(Volume &v, unsigned number, FileEntry &out);
// Writes `e` over its entry; the rest of its directory sector is kept.
DiskError write_entry(Volume &v, const FileEntry &e);
// readdir: the entries that `want` takes (none: those in use), in
// directory order.
DiskError list_files(Volume &v, std::vector<FileEntry> &out, const std::function<bool(const EntryView &)> &want = {});
// The first entry in use whose name is `name` (10 characters, case aside,
// no pattern); out.number 0 when there is none.
DiskError find_file(Volume &v, const char *name, FileEntry &out);

// statfs: the entries and data sectors of the disk, and those free. The
// sectors in use are those the maps of the entries in use name.
struct VolumeSpace {
    unsigned entries = 0, free_entries = 0;
    unsigned long data_sectors = 0, free_sectors = 0;
};
DiskError volume_space(Volume &v, VolumeSpace &out);

enum class RenameResult : uint8_t {
    Renamed,
    NoFile,    // no file in use has the old name
    NameInUse, // a file in use has the new name (another than the old one)
    Pattern,   // the new name holds '*' or '?'
    Failed,    // a directory sector could not be read or written (reported)
};
// rename: the name of the file `old_name` (10 characters) becomes
// `new_name` (10 characters); its data, its header and the rest of its
// entry stay as they are. A new name that differs from the old one in
// case alone is taken.
RenameResult rename_file(Volume &v, const char *old_name, const char *new_name);
// The same for the file in entry `number` (from 1): NoFile when the entry
// is free.
RenameResult rename_entry(Volume &v, unsigned number, const char *new_name);
// erase: the entry's type byte 0, the rest left for an undelete.
DiskError erase_entry(Volume &v, unsigned number);

// open: the file's stored bytes from `skip` (below 510) on, `length` of
// them, as a byte source that follows the chain against the entry's map
// (a chain that leaves it, loops or ends early fails, reported). Nothing
// is read before the first call of next(). `total` is what the progress
// figure counts.
class EntrySource : public ByteSource {
public:
    EntrySource(Volume &v, const FileEntry &e, uint32_t skip, uint32_t length, uint32_t total);
    // The next bytes, never past the sector in hand: a sector is read only
    // when a byte of it is needed. 0 when the read failed (reported), and
    // at the end.
    size_t next(uint8_t *dest, size_t max) override;
    // Reads the first sector now: false when it failed (reported).
    bool open();
    uint32_t left() const { return in.length; }
    // Called after each further sector is read, with the progress figure.
    std::function<void(unsigned)> &on_progress() { return in.on_progress; }

private:
    ChainReader in;
    SectorAddr first;
    uint32_t skip;
    bool opened = false;
};

// What a new file is.
struct NewFile {
    char name[entry::NAME_LEN]; // padded with spaces
    uint8_t type = KIND_OPENTYPE;
    // Types 1-4, the header fields: the start address and the auto-run
    // value, and for BASIC the length of the program without its variables
    // (the whole data when not given).
    uint16_t start = 0;
    uint16_t auto_run = 0;
    std::optional<uint16_t> prog_len;
    // Whether the data start with the 9-byte header (the kinds table says
    // which types do).
    bool header = false;
    // The type-specific fields of other kinds (a snapshot's registers),
    // put into the entry in place.
    std::function<void(EntryView)> fill;
};

// Where a new file goes.
struct Target {
    // The entry it takes: the lowest that is free or holds a file it
    // replaces (0: none, the directory is full).
    unsigned entry = 0;
    // The lowest free entry (0: none), for a writer that must keep the
    // files it replaces until it is done.
    unsigned free_entry = 0;
    // The entries of the same name the user agreed to replace, highest
    // first. They stay in use until the new file is written.
    std::vector<unsigned> replaced;
};

enum class StoreResult {
    Stored,
    NotStored, // refused, too long for its header, or incomplete; reported
    Failed,    // a disk error or a full disk, reported: the command stops
};

// create: a new file in `target.entry`, its data put through the sink,
// its sectors taken from the volume's map (which must hold the disk's
// map of the files in use, the replaced ones too). The files it replaces
// stay whole until the new one is: close() writes its entry and then
// erases theirs. A file with a header starts with the 9-byte header,
// whose lengths close() fills in.
class FileMaker : public ByteSink {
public:
    FileMaker(Volume &v, const NewFile &file, const Target &target);
    // Takes the first sector (DiskFull reported).
    DiskError begin();
    bool put(const uint8_t *data, size_t n) override;
    size_t run() const override;
    // The last sector ended and written.
    DiskError finish();
    // The header's lengths, then (when `complete`, asked once the data are
    // on the disk, says so) the entry, then the replaced entries erased.
    // A length above 65535 for a header type leaves no entry
    // (TooBigForHeader).
    StoreResult close(const std::function<bool()> &complete = {});

    uint32_t length() const { return data_length; } // data bytes after the header
    int sectors() const { return out ? out->sectors : 0; }
    // Called after each sector but the last is written.
    std::function<void()> on_sector;

private:
    Volume &vol;
    const NewFile &file;
    const Target &target;
    std::optional<ChainWriter> out;
    uint32_t data_length = 0;
};
