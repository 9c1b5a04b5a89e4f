// Copying files from one disk to another, both in drives at once, with no
// archive in between.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "core/volume.h"
#include "ops/unpack.h"

enum class CopyResult : uint8_t { Done, Stopped };

struct CopyProgress {
    std::function<void(size_t index)> file_started; // before entries[index] is read
    std::function<void(unsigned percent)> sector_read;
    ScanProgress scan; // the target's directory, before the first file
    SaveProgress save; // each file as it is put on the target
};

// copy_disk: the files of `entries` (entry numbers of `from`, in that
// order) onto `to`, each read whole before it is put on the target, which
// takes it as unpacking does (the same questions before a file of the same
// name is replaced, and the old file erased only once the new copy is
// complete). Reports go through each volume's own Interaction. Stopped at
// the first file that cannot be read or put on the target, or when the
// user declined to replace a file; the files before it stay copied. The
// two volumes may even be one disk: the source's cache is emptied before
// each file is read.
CopyResult copy_disk(Volume &from, Volume &to, const std::vector<unsigned> &entries, const CopyProgress &progress);
