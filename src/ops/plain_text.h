// Which form a copy offers first for code and opentype data: text only for plain text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/volume.h"

// Plain text: no byte below 0x20 other than CR, LF, TAB and FF. Anything
// else is offered as code, so that the default answers copy it unchanged.
bool is_plain_text(const uint8_t *bytes, size_t n);

// The same for the whole of a PC file, read with pread(): its stream is
// neither moved nor read. A file that pread() cannot read counts as code.
bool pc_file_is_plain_text(FILE *f);

// The same for the data of the file whose entry is `entry_bytes` (256
// bytes, which may lie in the volume's buffer), read
// without a word to the user: a file that cannot be read counts as code,
// and the copy that follows reports why. The volume's buffer is as it was
// (its cache is emptied).
bool stored_file_is_plain_text(Volume &v, const uint8_t *entry_bytes);
