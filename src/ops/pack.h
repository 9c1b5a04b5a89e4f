// Packing: files of the disk read along their chains as archive records,
// and written into a packed archive on the PC drive.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/volume.h"
#include "formats/archive.h"
#include "ops/archive_file.h"

// How packing a file, or a whole archive, ended. ChainEnded: a chain
// ended (link 0, 0) before its entry's sector count.
enum class PackResult : int8_t { Done = 0, ChainEnded = -1, Failed = 1 };

// Where a file read as a record goes, step by step. The two writers
// return false to stop (they have reported why).
struct RecordReading {
    std::function<bool(const RecordHeader &)> header;             // once the entry is read
    std::function<bool(const uint8_t *images, unsigned n)> block; // each block of 1 to 32 sector images
    std::function<void(unsigned percent)> sector_read;            // after each sector is read
};

// Reads entry n (from 1) and its chain, whole 512-byte sector images with
// their links, in blocks of up to 32 (`blocks`: BLOCK_BUFFER bytes). The
// chain is followed for the entry's sector count and must end there: one
// that ends sooner is reported (PackChainEnded, result ChainEnded), one
// that goes on is reported (PackNoEndMarker, result Failed). Disk errors
// are reported by the volume.
PackResult read_record(Volume &v, unsigned n, uint8_t *blocks, const RecordReading &to);

struct PackProgress {
    std::function<void(size_t index)> file_started; // before entries[index] is read
    std::function<void(unsigned percent)> sector_read;
    std::function<void()> file_done;
};

// pack_file: the files of `entries` (entry numbers, in that order) into a
// new archive `file` with the flag `compression`. A file of the name is
// replaced when `replace`; otherwise one there by the end (made by another
// program meanwhile) stays, and the archive fails with EEXIST. Every
// failure is reported through the volume's Interaction; on a result other
// than Done the archive may be partly written, and the caller deletes it.
PackResult pack_file(Volume &v, const PcArchive &file, const std::vector<unsigned> &entries, uint8_t compression,
                     bool replace, const PackProgress &progress);
// pack_archive: the same into `out`, whatever it writes to, with `blocks`
// (BLOCK_BUFFER bytes) to read into; `shown` is the archive's name in the
// reports of failed writes. The whole archive is written, its end mark
// last, when the result is Done.
PackResult pack_archive(Volume &v, ArchiveSink &out, const std::string &shown, uint8_t *blocks,
                        const std::vector<unsigned> &entries, uint8_t compression, const PackProgress &progress);
