// A +D/DISCiPLE file as its entry and data describe it, and its 9-byte header.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/layout.h"

// A file as its directory entry and its data describe it on the disk: the
// entry's type byte (byte 0) and name (bytes 1-10, as they are), and the
// data as they run along the file's chain; for types 1 to 4 the 9-byte
// file header comes first, and its copy is entry bytes 211-219. The other
// entry fields (sector count, first sector, map) are the disk's business.
struct DiskFile {
    uint8_t type = KIND_CODE;
    std::array<uint8_t, entry::NAME_LEN> name{};
    std::vector<uint8_t> data;

    // The name as the 10 characters it is, padding included.
    std::string name_string() const { return {name.begin(), name.end()}; }
    // The data after the header of types 1 to 4 (none when they are
    // shorter than a header); all of them for the other kinds.
    std::span<const uint8_t> body() const;
};

// The fields of the 9-byte file header.
struct FileHeader {
    uint8_t type_code = 0; // file type - 1
    uint16_t length = 0;   // data after the header
    uint16_t start = 0;
    uint16_t prog_len = 0;
    uint16_t auto_run = 0;
};
// The header at the start of a file's data; none when the data are
// shorter than a header.
std::optional<FileHeader> file_header(const DiskFile &f);
// A file of type 1 to 4: the header (with type_code = type - 1 and the
// length of `body`) and then `body`.
DiskFile make_file(uint8_t type, const std::array<uint8_t, entry::NAME_LEN> &name, FileHeader h,
                   std::span<const uint8_t> body);
