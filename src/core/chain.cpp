// File data streams over sector chains.
#include "core/chain.h"

#include <algorithm>
#include <cstring>

DiskError ChainWriter::byte_to_spec(uint8_t byte)
{
    if (pos == SECTOR_DATA) {
        if (set_sec(vol.geo, file_map, at.track, at.sector, 1) || set_sec(vol.geo, vol.map, at.track, at.sector, 1))
            return DiskError::ImpossibleAddress;
        SectorAddr next;
        if (DiskError e = vol.get_sec(next))
            return e;
        data[LINK_TRACK] = next.track;
        data[LINK_SECTOR] = next.sector;
        std::memcpy(vol.buffer, data, sizeof data);
        if (DiskError e = vol.write_sector(at.track, at.sector))
            return e;
        at = next;
        pos = 0;
        ++sectors;
        if (on_sector)
            on_sector();
    }
    data[pos++] = byte;
    return DiskError::None;
}

DiskError ChainWriter::write(const uint8_t *bytes, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (DiskError e = byte_to_spec(bytes[i]))
            return e;
    return DiskError::None;
}

DiskError ChainWriter::finish_spec_file()
{
    std::memset(data + pos, 0, sizeof data - static_cast<size_t>(pos));
    if (set_sec(vol.geo, file_map, at.track, at.sector, 1) || set_sec(vol.geo, vol.map, at.track, at.sector, 1))
        return DiskError::ImpossibleAddress;
    std::memcpy(vol.buffer, data, sizeof data);
    if (DiskError e = vol.write_sector(at.track, at.sector))
        return e;
    ++sectors;
    return DiskError::None;
}

ChainReader::ChainReader(Volume &v, unsigned count, const uint8_t *map, uint32_t len, uint32_t tot)
    : length(len), total(tot), vol(v), sectors(static_cast<int>(count))
{
    std::memcpy(file_map, map, sizeof file_map);
}

DiskError ChainReader::start(SectorAddr first, int skip)
{
    if (DiskError e = vol.load_sector(first.track, first.sector))
        return e;
    std::memcpy(data, vol.buffer, sizeof data);
    pos = skip;
    return DiskError::None;
}

int ChainReader::byte_from_spec()
{
    if (length == 0) {
        vol.ui().problem({Problem::EndOfFile});
        return -1;
    }
    if (pos >= SECTOR_DATA) {
        uint8_t t = data[LINK_TRACK], s = data[LINK_SECTOR];
        if (t == 0 && s == 0) {
            vol.ui().problem({Problem::ChainEnded});
            return -1;
        }
        // The chain may not run past the entry's sector count: such a chain
        // is corrupt, and stopping here also ends one that loops back on
        // itself, which the map alone cannot catch.
        if (sectors <= 1 || sector_used(vol.geo, file_map, t, s) != 1) {
            vol.ui().problem({Problem::ChainCorrupt});
            return -1;
        }
        if (vol.load_sector(t, s))
            return -1;
        std::memcpy(data, vol.buffer, sizeof data);
        pos = 0;
        --sectors;
        if (on_progress)
            on_progress(percent_done(total, length));
    }
    --length;
    return data[pos++];
}

size_t ChainReader::take(const uint8_t *&bytes)
{
    if (length == 0 || pos >= SECTOR_DATA) {
        // The next sector, by the one path that reads and checks it; the
        // byte it gives is the first of the block.
        if (byte_from_spec() < 0)
            return 0;
        --pos;
        ++length;
    }
    size_t n = std::min(static_cast<size_t>(SECTOR_DATA - pos), static_cast<size_t>(length));
    bytes = data + pos;
    pos += static_cast<int>(n);
    length -= static_cast<uint32_t>(n);
    return n;
}
