// Whole tracks read in one request and kept for the command.
#include "platform/track_cache.h"

#include <cstring>

namespace {

// Sector reads are answered from a map of whole track sides filled on demand, with the inner disk
// as the fallback. Writes reach the disk first, then patch or drop the kept copy. Format, reset,
// media change and flush drop copies before calling the inner disk, so even a failure there leaves
// no outdated data.
constexpr size_t TRACK_BYTES = size_t{SECTORS_PER_TRACK} * SECTOR_BYTES;

} // namespace

int TrackCache::read(int head, int cylinder, int sector, uint8_t *data)
{
    // Such a number would index outside the track buffer, so the disk itself gives the status.
    if (sector < 1 || sector > SECTORS_PER_TRACK)
        return inner->read(head, cylinder, sector, data);
    auto held = tracks.find({cylinder, head});
    if (held == tracks.end()) {
        std::vector<uint8_t> track(TRACK_BYTES);
        if (inner->read_track(head, cylinder, track.data()) != STATUS_OK)
            return inner->read(head, cylinder, sector, data);
        held = tracks.emplace(std::make_pair(cylinder, head), std::move(track)).first;
    }
    // Sectors count from 1: sector 3 starts at 2 * SECTOR_BYTES.
    std::memcpy(data, held->second.data() + static_cast<size_t>(sector - 1) * SECTOR_BYTES, SECTOR_BYTES);
    return STATUS_OK;
}

int TrackCache::write(int head, int cylinder, int sector, const uint8_t *data)
{
    const int status = inner->write(head, cylinder, sector, data);
    auto held = tracks.find({cylinder, head});
    // A write never loads a track; a later read fetches it.
    if (held == tracks.end())
        return status;
    // A failed write leaves the sector as the disk has it, which is not known.
    if (status != STATUS_OK)
        tracks.erase(held);
    else if (sector >= 1 && sector <= SECTORS_PER_TRACK)
        std::memcpy(held->second.data() + static_cast<size_t>(sector - 1) * SECTOR_BYTES, data, SECTOR_BYTES);
    return status;
}

int TrackCache::format_track(int head, int cylinder, const uint8_t *fields)
{
    tracks.erase({cylinder, head});
    return inner->format_track(head, cylinder, fields);
}

int TrackCache::verify(int head, int cylinder, int first, int count)
{
    // Asks the disk even for kept tracks, since a copy in memory proves nothing about the medium.
    return inner->verify(head, cylinder, first, count);
}

void TrackCache::reset()
{
    tracks.clear();
    inner->reset();
}

void TrackCache::set_media(int highest_cylinder, int sectors)
{
    tracks.clear();
    inner->set_media(highest_cylinder, sectors);
}

bool TrackCache::flush(std::string &error)
{
    tracks.clear();
    return inner->flush(error);
}
