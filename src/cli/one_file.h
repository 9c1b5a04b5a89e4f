// The one file in use that a command's NAME operand names on an image,
// and its data.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cli/common.h"
#include "core/files.h"

// The image a command on one file opened, that file's entry, and its
// data after the 9-byte header of the kinds that have one.
struct OneFile {
    std::unique_ptr<OpenImage> image;
    FileEntry file;
    std::vector<uint8_t> data;
};

// Reads the image options and the operands, an image and a NAME, opens
// the image and finds the file in use whose name NAME matches (a shell
// wildcard, case ignored, as for the other commands), and reads its data.
// EXIT_DONE when it is found and read whole, its file name then the one
// the image's reports are told under; otherwise the exit status, after
// the usage line, "NAME: no such file", "NAME: names N files, not one",
// or a failed read (reported).
int open_one_file(const CommandLine &cl, OneFile &one);
