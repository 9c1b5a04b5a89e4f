// File data streams over sector chains.
#include "core/chain.h"

#include <algorithm>
#include <cstring>

DiskError ChainWriter::end_sector()
{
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
    return DiskError::None;
}

DiskError ChainWriter::byte_to_spec(uint8_t byte)
{
    if (pos == SECTOR_DATA)
        if (DiskError e = end_sector())
            return e;
    data[pos++] = byte;
    return DiskError::None;
}

DiskError ChainWriter::write(const uint8_t *bytes, size_t n)
{
    // Whole runs into the sector in hand; byte_to_spec moves on to the
    // next sector when this one is full.
    while (n > 0) {
        if (pos == SECTOR_DATA) {
            if (DiskError e = byte_to_spec(*bytes++))
                return e;
            --n;
            continue;
        }
        size_t run = std::min(n, static_cast<size_t>(SECTOR_DATA - pos));
        std::memcpy(data + pos, bytes, run);
        pos += static_cast<int>(run);
        bytes += run;
        n -= run;
    }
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
    : length(len), total(tot), vol(v), sectors(count)
{
    std::memcpy(file_map, map, sizeof file_map);
}

DiskError ChainReader::start(SectorAddr first, int skip)
{
    walk.emplace(vol, first, sectors, file_map, MapRule::OwnSectors, false);
    if (!walk->next())
        return walk->read_error();
    std::memcpy(data, vol.buffer, sizeof data);
    pos = skip;
    return DiskError::None;
}

size_t ChainReader::read(uint8_t *dest, size_t n)
{
    size_t got = 0;
    while (got < n) {
        // Whole runs from the sector in hand while the length lasts;
        // byte_from_spec moves on to the next sector and reports failures.
        size_t run = std::min({n - got, static_cast<size_t>(length),
                               pos < SECTOR_DATA ? static_cast<size_t>(SECTOR_DATA - pos) : size_t{0}});
        if (run == 0) {
            int c = byte_from_spec();
            if (c < 0)
                return got;
            dest[got++] = static_cast<uint8_t>(c);
            continue;
        }
        std::memcpy(dest + got, data + pos, run);
        pos += static_cast<int>(run);
        length -= static_cast<uint32_t>(run);
        got += run;
    }
    return got;
}

int ChainReader::byte_from_spec()
{
    if (length == 0) {
        vol.ui().problem({Problem::EndOfFile});
        return -1;
    }
    if (pos >= SECTOR_DATA) {
        if (!walk->next()) {
            // A chain that ends before its length is cut short; one that
            // runs past the entry's sector count, or to a sector outside
            // the map or met before (a loop), is corrupt. A failed read
            // has been reported.
            switch (walk->end()) {
            case ChainEnd::Complete:
            case ChainEnd::Missing: vol.ui().problem({Problem::ChainEnded}); break;
            case ChainEnd::ReadFailed: break;
            default: vol.ui().problem({Problem::ChainCorrupt}); break;
            }
            return -1;
        }
        std::memcpy(data, vol.buffer, sizeof data);
        pos = 0;
        if (on_progress)
            on_progress(percent_done(total, length));
    }
    --length;
    return data[pos++];
}
