// A disk read a track side at a time: for a real floppy, where each
// request costs a turn of the disk, the 10 sectors of a track come in one
// request and are kept until the command ends.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/diskette.h"

// A back end that can read a whole track side in one request.
class TrackDiskette : public Diskette {
public:
    // The 10 sectors of a track side, sector 1 first, into `data`
    // (SECTORS_PER_TRACK * SECTOR_BYTES bytes); a status as read() gives.
    virtual int read_track(int head, int cylinder, uint8_t *data) = 0;
};

// Serves the reads of `disk` from the tracks it has read whole, each read
// once until the next flush (the end of a command), a reset, a change of
// media or a format. Writes go to the disk at once, as before, and into
// the track kept. A track that cannot be read whole is read a sector at a
// time, as without the cache, so that each sector gives its own status.
class TrackCache : public Diskette {
public:
    explicit TrackCache(std::unique_ptr<TrackDiskette> disk) : inner(std::move(disk)) {}

    int read(int head, int cylinder, int sector, uint8_t *data) override;
    int write(int head, int cylinder, int sector, const uint8_t *data) override;
    int format_track(int head, int cylinder, const uint8_t *fields) override;
    int verify(int head, int cylinder, int first, int count) override;
    void reset() override;
    void set_media(int highest_cylinder, int sectors) override;
    bool flush(std::string &error) override;
    int cylinders() const override { return inner->cylinders(); }
    int heads() const override { return inner->heads(); }
    std::string kind() const override { return inner->kind(); }
    std::string name() const override { return inner->name(); }
    std::string failure() const override { return inner->failure(); }

private:
    std::unique_ptr<TrackDiskette> inner;
    std::map<std::pair<int, int>, std::vector<uint8_t>> tracks; // by (cylinder, head)
};
