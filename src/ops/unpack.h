// Unpacking: the files of a packed archive recreated on the disk, and the
// target disk that unpacking and the copies between disks put files on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/volume.h"
#include "formats/archive.h"
#include "ops/archive_file.h"

enum class UnpackResult : uint8_t {
    Done,
    Declined,   // the user declined to replace a file: the records after it are not unpacked
    NotArchive, // no compression flag of an archive (another value, or an empty file): reported
    Stopped,    // any other failure, reported
    Refused,    // every record read, but the files of some were refused (reported, each
                // through UnpackProgress::refused): a header that disagrees with its data
};

// What put_file made of one file.
enum class PutResult : uint8_t { Put, Declined, Failed };

// The scan of the target's directory.
struct ScanProgress {
    std::function<void()> started;                // before the first sector is read
    std::function<void(unsigned percent)> sector; // before each sector is read
    std::function<void()> done;                   // all read, before the map is built
};
// One file put on the target.
struct SaveProgress {
    std::function<void(const std::string &name)> started; // its entry chosen, before its first sector
    std::function<void(unsigned percent)> sector_written;
    std::function<void()> done;
};
struct UnpackProgress {
    ScanProgress scan;
    SaveProgress save;
    std::function<void()> refused; // a record's file refused, after its report
};

// The sector images of one file, as they come: each call hands over the
// next run of them.
class ImageFeed {
public:
    virtual ~ImageFeed() = default;
    // How many images `images` points at; 0 at the file's end, -1 when
    // they cannot be had (reported).
    virtual int next(const uint8_t *&images) = 0;
};

// The disk that files are put on: its directory held in memory and kept
// up to date as files are added and replaced, so that later files see the
// earlier ones, and the volume's map to take free sectors from.
class TargetDisk {
public:
    explicit TargetDisk(Volume &v) : vol(v) {}

    // The memory for the directory image; false when it is not there
    // (the caller reports it with what else it needs).
    bool reserve();
    // scan_target: reads every directory sector into the image and builds
    // the map by map_kept_for_undelete. False when a read failed, two files
    // in use share a sector, or a chain runs outside its map (reported).
    bool scan_target(const ScanProgress &progress);
    // Puts one file on the disk. Each file in use whose name matches the
    // file's (as a pattern) is asked about first, from the last entry
    // down; a file to be replaced keeps its entry and its sectors until
    // the new copy is completely written, sectors and entry, and is erased
    // only then. The new copy takes the lowest entry that is free or to be
    // replaced, and free sectors along a new chain. Failed: a step failed
    // (reported).
    PutResult put_file(const RecordHeader &head, ImageFeed &images, const SaveProgress &progress);

private:
    // Entry n (from 1) of the image.
    uint8_t *entry(unsigned n) const { return directory.get() + (n - 1) * entry::SIZE; }
    // The entry for a file named `name` (0 when declined, or when none is
    // free, reported), with the entries in use that it replaces.
    unsigned choose_entry(const std::string &name, std::vector<unsigned> &replaced, bool &declined);
    // Writes directory sector `index` (0-based, track by track) from the image.
    bool write_directory_sector(unsigned index);

    Volume &vol;
    std::unique_ptr<uint8_t[]> directory; // every directory sector, in order
};


// unpack_file: every record of the archive onto the disk, each record read
// and checked whole (blocks decoded) before its file is put on the disk,
// so a damaged record never costs a file of the same name. A record whose
// header disagrees with its data, as the check of a file finds it (type
// against header byte, header against the data's first 9 bytes), is
// refused and the records after it go on; a copy between disks, which
// packs its source to unpack it, passes `Headers::Copied` to keep every
// file as it was. Every failure is reported through the volume's
// Interaction.
enum class Headers : uint8_t { Checked, Copied };
UnpackResult unpack_file(Volume &v, const PcArchive &archive, const UnpackProgress &progress,
                         Headers headers = Headers::Checked);
// unpack_archive: the same from an archive already open, for the records
// that `wanted` takes (every one when it is empty); the others are stepped
// over unchecked. `shown` names the archive in the report of a file that
// is not one.
UnpackResult unpack_archive(Volume &v, FileSource &in, const std::function<bool(const RecordHeader &)> &wanted,
                            const UnpackProgress &progress, const std::string &shown = "",
                            Headers headers = Headers::Checked);
