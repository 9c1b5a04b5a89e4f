// Which form a copy offers first for code and opentype data: text only for plain text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/files.h"
#include "core/volume.h"
#include "platform/pc_source.h"

// Plain text: no byte below 0x20 other than CR, LF, TAB and FF. Anything
// else is offered as code, so that the default answers copy it unchanged.
bool is_plain_text(const uint8_t *bytes, size_t n);

// The same for the whole of a PC file: the bytes it holds when it was read
// whole, else read with pread(), its stream neither moved nor read. A
// file that pread() cannot read counts as code.
bool pc_file_is_plain_text(const PcSource &source);

// The same for the data of the file `e`, read without a word to the user: a file that cannot be read counts as code,
// and the copy that follows reports why. The volume's buffer is as it was
// (its cache is emptied).
bool stored_file_is_plain_text(Volume &v, const FileEntry &e);
