// The .dsk/.edsk structure check: a pure function over the file's bytes,
// so that the program and a fuzz target call the same code.
#include "platform/dsk_check.h"

#include <cstring>

namespace dskfile {

namespace {

static_assert(track_info::SECTOR_LIST + SECTORS_PER_TRACK * sector_info::SIZE <= track_info::SIZE,
              "the sector-information list of a served track lies inside its block");
static_assert(disk_info::TRACK_SIZES + MAX_CYLINDERS * MAX_HEADS <= disk_info::SIZE,
              "the track-size table has an entry for every served track");
static_assert(TRACK_BYTES % 256 == 0, "a served track's size can be written in the track-size table");

constexpr size_t EXTENDED_SIGNATURE_BYTES = sizeof EXTENDED_SIGNATURE - 1;
constexpr size_t STANDARD_SIGNATURE_BYTES = sizeof STANDARD_SIGNATURE - 1;
constexpr size_t TRACK_SIGNATURE_BYTES = sizeof TRACK_SIGNATURE - 1;

unsigned le16(const uint8_t *p) { return p[0] | static_cast<unsigned>(p[1]) << 8; }

std::string n(size_t value) { return std::to_string(value); }

// "cylinder C head H" of the track at `index` in the file's order.
std::string track_name(size_t index, size_t sides)
{
    return "cylinder " + n(index / sides) + " head " + n(index % sides);
}

Check refused(Kind kind, std::string problem) { return Check{kind, 0, 0, std::move(problem)}; }

// The largest size code a track-information block can mean (128 << 6 is
// 8192 bytes, a track's worth); above it the block is damaged, not foreign.
constexpr uint8_t LARGEST_SIZE_CODE = 6;

// When the first track's information block holds together but lays the
// track out in other sectors than this program serves (an image made for
// another system): what it holds, as "not a +D/DISCiPLE disk (9 sectors of
// 512 bytes a track)". Otherwise "": the fault is the file's own.
std::string foreign_layout(const uint8_t *bytes, size_t size)
{
    if (size < disk_info::SIZE + track_info::SIZE)
        return "";
    const uint8_t *block = bytes + disk_info::SIZE;
    const uint8_t code = block[track_info::SIZE_CODE], count = block[track_info::SECTOR_COUNT];
    if (std::memcmp(block + track_info::SIGNATURE, TRACK_SIGNATURE, TRACK_SIGNATURE_BYTES) != 0 ||
        code > LARGEST_SIZE_CODE || (code == SECTOR_SIZE_CODE && count == SECTORS_PER_TRACK))
        return "";
    return "not a +D/DISCiPLE disk (" + n(count) + " sectors of " + n(size_t{128} << code) + " bytes a track)";
}

// The size of the track at `index` as the disk information block gives it.
size_t track_size(const uint8_t *info, Kind kind, size_t index)
{
    if (kind == Kind::Standard)
        return le16(info + disk_info::TRACK_SIZE);
    return static_cast<size_t>(info[disk_info::TRACK_SIZES + index]) * 256;
}

// The problem with the track-information block of a track in the file at
// `block`, or "".
std::string track_problem(const uint8_t *block, Kind kind, size_t index, size_t sides)
{
    const std::string where = "track-information block of " + track_name(index, sides) + ": ";
    if (std::memcmp(block + track_info::SIGNATURE, TRACK_SIGNATURE, TRACK_SIGNATURE_BYTES) != 0)
        return where + "the signature is not \"Track-Info\"";
    if (block[track_info::CYLINDER] != index / sides)
        return where + "cylinder number is " + n(block[track_info::CYLINDER]) + ", not " + n(index / sides);
    if (block[track_info::HEAD] != index % sides)
        return where + "head number is " + n(block[track_info::HEAD]) + ", not " + n(index % sides);
    if (block[track_info::SIZE_CODE] != SECTOR_SIZE_CODE)
        return where + "sector size code is " + n(block[track_info::SIZE_CODE]) + ", not " + n(SECTOR_SIZE_CODE) +
               " (512 bytes)";
    if (block[track_info::SECTOR_COUNT] != SECTORS_PER_TRACK)
        return where + "number of sectors is " + n(block[track_info::SECTOR_COUNT]) + ", not " + n(SECTORS_PER_TRACK);
    for (size_t s = 0; s < SECTORS_PER_TRACK; ++s) {
        const uint8_t *record = block + track_info::SECTOR_LIST + s * sector_info::SIZE;
        const std::string item = where + "sector information " + n(s + 1) + ": ";
        if (record[sector_info::SIZE_CODE] != SECTOR_SIZE_CODE)
            return item + "size code is " + n(record[sector_info::SIZE_CODE]) + ", not " + n(SECTOR_SIZE_CODE);
        if (kind == Kind::Extended && le16(record + sector_info::DATA_LENGTH) != SECTOR_BYTES)
            return item + "data length is " + n(le16(record + sector_info::DATA_LENGTH)) + ", not " +
                   n(SECTOR_BYTES);
    }
    return "";
}

} // namespace

Check check(const uint8_t *bytes, size_t size)
{
    Kind kind = Kind::Neither;
    if (size >= EXTENDED_SIGNATURE_BYTES && std::memcmp(bytes, EXTENDED_SIGNATURE, EXTENDED_SIGNATURE_BYTES) == 0)
        kind = Kind::Extended;
    else if (size >= STANDARD_SIGNATURE_BYTES && std::memcmp(bytes, STANDARD_SIGNATURE, STANDARD_SIGNATURE_BYTES) == 0)
        kind = Kind::Standard;
    else
        return refused(kind, "disk information block: the signature is neither \"MV - CPC\" nor \"EXTENDED CPC "
                             "DSK File\"");
    if (size < disk_info::SIZE)
        return refused(kind, "disk information block: the file ends inside it, at byte " + n(size));

    const size_t cylinders = bytes[disk_info::TRACKS], sides = bytes[disk_info::SIDES];
    if (cylinders < 1 || cylinders > MAX_CYLINDERS)
        return refused(kind, "disk information block: number of tracks is " + n(cylinders) + ", not 1 to " +
                                 n(MAX_CYLINDERS));
    if (sides < 1 || sides > MAX_HEADS)
        return refused(kind, "disk information block: number of sides is " + n(sides) + ", not 1 or 2");
    const size_t tracks = cylinders * sides;

    // A disk laid out for another system is named as such, before any
    // field its other layout makes wrong here.
    if (std::string foreign = foreign_layout(bytes, size); !foreign.empty())
        return refused(kind, foreign);
    if (kind == Kind::Standard && track_size(bytes, kind, 0) != TRACK_BYTES)
        return refused(kind, "disk information block: track size is " + n(track_size(bytes, kind, 0)) + ", not " +
                                 n(TRACK_BYTES) + " (10 sectors of 512 bytes)");
    size_t total = disk_info::SIZE;
    for (size_t t = 0; t < tracks; ++t) {
        size_t bytes_of_track = track_size(bytes, kind, t);
        if (bytes_of_track != TRACK_BYTES && bytes_of_track != 0)
            return refused(kind, "track-size table: the track of " + track_name(t, sides) + " is " +
                                     n(bytes_of_track) + " bytes, not " + n(TRACK_BYTES) +
                                     " (10 sectors of 512 bytes) or 0");
        total += bytes_of_track;
    }
    if (kind == Kind::Extended)
        for (size_t entry = tracks; disk_info::TRACK_SIZES + entry < disk_info::SIZE; ++entry)
            if (bytes[disk_info::TRACK_SIZES + entry] != 0)
                return refused(kind, "track-size table: entry " + n(entry + 1) + ", past the last track, is " +
                                         n(bytes[disk_info::TRACK_SIZES + entry]) + ", not 0");
    if (size != total)
        return refused(kind, "the file is " + n(size) + " bytes long, the track sizes make it " + n(total));

    size_t offset = disk_info::SIZE;
    for (size_t t = 0; t < tracks; ++t) {
        size_t bytes_of_track = track_size(bytes, kind, t);
        if (bytes_of_track == 0)
            continue;
        std::string problem = track_problem(bytes + offset, kind, t, sides);
        if (!problem.empty())
            return refused(kind, problem);
        offset += bytes_of_track;
    }
    return Check{kind, static_cast<int>(cylinders), static_cast<int>(sides), ""};
}

} // namespace dskfile
