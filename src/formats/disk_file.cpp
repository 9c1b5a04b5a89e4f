// A file's 9-byte header read from the start of its data, and written there.
#include "formats/disk_file.h"

#include <algorithm>

#include "formats/kinds.h"

std::span<const uint8_t> DiskFile::body() const
{
    // With 5 bytes of data in a headed type the offset below is capped at 5, giving an empty body;
    // subspan with an offset past the end is undefined.
    const std::span<const uint8_t> all(data);
    if (!kind_has_header(type))
        return all;
    return all.subspan(std::min(all.size(), static_cast<size_t>(header::SIZE)));
}

std::optional<FileHeader> file_header(const DiskFile &f)
{
    if (f.data.size() < header::SIZE)
        return std::nullopt;
    const uint8_t *p = f.data.data();
    return FileHeader{p[header::TYPE], get16(p + header::LENGTH), get16(p + header::START),
                      get16(p + header::PROG_LEN), get16(p + header::AUTO_RUN)};
}

DiskFile make_file(uint8_t type, const std::array<uint8_t, entry::NAME_LEN> &name, FileHeader h,
                   std::span<const uint8_t> body)
{
    // The vector is made at full size, zero-filled, so the body and each field are written in
    // place.
    DiskFile f{type, name, std::vector<uint8_t>(header::SIZE + body.size())};
    uint8_t *p = f.data.data();
    std::copy(body.begin(), body.end(), p + header::SIZE);
    // This and the length come from the arguments; h.type_code and h.length are ignored, so a
    // header read from another file can be passed with a new body.
    p[header::TYPE] = static_cast<uint8_t>(type - 1);
    put16(p + header::LENGTH, static_cast<unsigned>(body.size()));
    put16(p + header::START, h.start);
    put16(p + header::PROG_LEN, h.prog_len);
    put16(p + header::AUTO_RUN, h.auto_run);
    return f;
}
