// Unpacking an archive onto the disk, and the target disk that files are
// put on: the directory scan, the entry chosen, the chain, the entry last.
#include "ops/unpack.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "formats/names.h"
#include "core/chain.h"
#include "core/directory.h"
#include "ops/check.h"
#include "ops/target_scan.h"

namespace {

// Puts the wanted records of an archive onto the disk as files. unpack_archive tests the flag,
// reserves and scans the directory once, then reads each wanted record twice: a checking pass, and
// a second pass in which ArchiveFeed hands its blocks to TargetDisk::put_file. TargetDisk keeps a
// memory image of the directory, and the volume's map, in step with the disk, so a later record
// sees the entries and sectors of those before it. reserve and then scan_target must succeed
// before put_file is called.
constexpr unsigned DIR_SECTOR_BYTES = 512;

// The report of an archive that cannot be read on.
void report(Volume &v, ArchiveError e, const BlockHeader &block)
{
    switch (e) {
    case ArchiveError::None: break;
    case ArchiveError::EndOfFile: v.ui().problem({Problem::ArchiveEnded}); break;
    case ArchiveError::UnknownFlag: v.ui().problem({Problem::ArchiveUnhandled}); break;
    case ArchiveError::BlockTooLarge: v.ui().problem({Problem::BlockTooLarge, block.len}); break;
    case ArchiveError::SectorCount: v.ui().problem({Problem::BlockSectorCount, block.secs}); break;
    case ArchiveError::CorruptBlock: v.ui().problem({Problem::BlockCorrupt}); break;
    }
}

// A record's blocks read from the archive, one block at a time.
class ArchiveFeed : public ImageFeed {
public:
    ArchiveFeed(Volume &v, ArchiveSource &source, uint8_t *block_buffer) : vol(v), in(source), blocks(block_buffer) {}
    // A block whose header counts 0 sectors gives 0, which put_file takes as the file's end. The
    // images lie in the one block buffer, so a run must be used up before the next call overwrites
    // it.
    int next(const uint8_t *&images) override
    {
        BlockHeader head;
        if (ArchiveError e = read_block(in, blocks, head); e != ArchiveError::None) {
            report(vol, e, head);
            return -1;
        }
        images = blocks;
        return static_cast<int>(head.secs);
    }

private:
    Volume &vol;
    ArchiveSource &in;
    uint8_t *blocks;
};

// Whether a record's header copy is the first 9 bytes of its data, its
// first block read from `in` (left past it).
enum class RecordCheck : uint8_t {
    Sound,          // they agree, or the record's type has no header
    HeaderMismatch, // they differ
    Unread,         // the block cannot be read (reported)
};
RecordCheck check_record(Volume &v, const RecordHeader &head, ArchiveSource &in, uint8_t *blocks)
{
    uint8_t e[entry::SIZE] = {};
    head.to_entry(e);
    if (!header_is_checked(e))
        return RecordCheck::Sound;
    BlockHeader block;
    if (ArchiveError err = read_block(in, blocks, block); err != ArchiveError::None) {
        report(v, err, block);
        return RecordCheck::Unread;
    }
    // A record without data has no header to compare: its count tells.
    return block.secs != 0 && !header_matches_data(e, blocks) ? RecordCheck::HeaderMismatch : RecordCheck::Sound;
}

} // namespace

bool TargetDisk::reserve()
{
    // Ten sectors to a directory track: a dir_size of 4 needs 4 * 10 * 512 = 20480 bytes. The
    // nothrow form gives a null pointer that the caller can report.
    directory.reset(new (std::nothrow) uint8_t[vol.geo.dir_size * 10u * DIR_SECTOR_BYTES]);
    return directory != nullptr;
}

bool TargetDisk::scan_target(const ScanProgress &progress)
{
    const unsigned sectors = vol.geo.dir_size * 10u;
    // The figure of each sector is shown before it is read, so that a
    // question or report of the read follows its figure.
    auto figure = [&](unsigned index) {
        if (progress.sector)
            progress.sector(index * 10 / vol.geo.dir_size);
    };
    if (progress.started)
        progress.started();
    if (sectors)
        figure(0);
    DirectoryWalk walk;
    walk.sector_read = [&](unsigned done) {
        std::memcpy(directory.get() + done * DIR_SECTOR_BYTES, vol.buffer, DIR_SECTOR_BYTES);
        if (done + 1 < sectors)
            figure(done + 1);
    };
    if (walk_directory(vol, walk))
        return false;
    if (progress.done)
        progress.done();
    if (!map_kept_for_undelete(directory.get(), vol.geo.entries(), vol.map)) {
        vol.ui().problem({Problem::TargetDirectoryCorrupt});
        return false;
    }
    if (!chains_within_maps(vol, directory.get(), vol.geo.entries(), true))
        return false;
    vol.note_claims();
    return true;
}

bool TargetDisk::write_directory_sector(unsigned index)
{
    // This replaces what vol.buffer held. Tracks count from 0 and sectors from 1: index 23 goes to
    // track 2, sector 4.
    std::memcpy(vol.buffer, directory.get() + index * DIR_SECTOR_BYTES, DIR_SECTOR_BYTES);
    return !vol.write_sector(static_cast<uint8_t>(index / 10), static_cast<uint8_t>(index % 10 + 1));
}

unsigned TargetDisk::choose_entry(const std::string &name, std::vector<unsigned> &replaced, bool &declined)
{
    declined = false;
    unsigned candidate = 0;
    // Going down makes the last assignment the lowest usable entry: with 7 free and 3 to be
    // replaced, the result is 3. Entries count from 1, which leaves 0 to mean none.
    for (unsigned n = vol.geo.entries(); n >= 1; --n) {
        EntryView e(entry(n));
        bool replacing = false;
        if (e.in_use() && compare(name.c_str(), reinterpret_cast<const char *>(e.bytes() + entry::NAME))) {
            // A refusal ends the search even if earlier matches were accepted; nothing has been
            // changed on the disk yet, so there is nothing to undo.
            if (!vol.ui().confirm({Problem::ReplaceFile, name})) {
                declined = true;
                return 0;
            }
            replaced.push_back(n);
            replacing = true;
        }
        if (!e.in_use() || replacing)
            candidate = n;
    }
    if (candidate == 0)
        vol.ui().problem({Problem::NoFreeEntry});
    return candidate;
}

PutResult TargetDisk::put_file(const RecordHeader &head, ImageFeed &images, const SaveProgress &progress)
{
    // The name as a string ends at a zero byte, as the messages show it.
    const std::string name = head.name().c_str();
    std::vector<unsigned> replaced;
    bool declined;
    const unsigned n = choose_entry(name, replaced, declined);
    if (n == 0)
        return declined ? PutResult::Declined : PutResult::Failed;
    if (progress.started)
        progress.started(name);

    // The entry is built apart from the directory image and copied there only after it is on the
    // disk, so a failure before that leaves the image showing the old entry.
    uint8_t made[entry::SIZE] = {};
    head.to_entry(made);
    EntryView e(made);
    SectorAddr first;
    if (vol.get_sec(first))
        return PutResult::Failed;
    e.set_first(first);
    ChainWriter chain(vol, first);
    // The header's sector count must match the images exactly. One image too many is caught inside
    // the loop when count is 0, one too few after it; in both cases no entry has been written.
    const unsigned total = e.sectors();
    unsigned count = total;
    for (;;) {
        const uint8_t *run = nullptr;
        int k = images.next(run);
        if (k < 0)
            return PutResult::Failed;
        if (k == 0)
            break;
        for (int i = 0; i < k; ++i) {
            if (count == 0) {
                vol.ui().problem({Problem::RecordSectorCount});
                return PutResult::Failed;
            }
            // Only the data travel: the link is the new chain's.
            if (chain.write(run + i * 512, SECTOR_DATA) || (count == 1 ? chain.finish_spec_file() : chain.end_sector()))
                return PutResult::Failed;
            // `count` still includes the sector just written, so a file of 4 sectors shows 0, 25,
            // 50 and 75. `total` cannot be 0 here, since the count test above would have returned.
            if (progress.sector_written)
                progress.sector_written((total - count) * 100 / total);
            --count;
        }
    }
    if (count != 0) {
        vol.ui().problem({Problem::RecordSectorCount});
        return PutResult::Failed;
    }

    e.set_map(chain.file_map);
    // The sector is loaded first because it holds two entries, and the neighbour of entry n must
    // be written back unchanged.
    if (vol.load_sector(entry_track(n), entry_sector(n)))
        return PutResult::Failed;
    // The maps of the files replaced, before the new entry may take the
    // place of one of them.
    std::vector<std::vector<uint8_t>> old_maps;
    for (unsigned r : replaced)
        old_maps.emplace_back(entry(r) + entry::MAP, entry(r) + entry::MAP + MAP_BYTES);
    std::memcpy(vol.buffer + entry_offset(n), made, entry::SIZE);
    if (vol.write_sector(entry_track(n), entry_sector(n)))
        return PutResult::Failed;
    std::memcpy(entry(n), made, entry::SIZE);

    // The new copy is complete: the files it replaces give up their
    // sectors, and their entries their maps (an entry must not claim the
    // sectors that later files may take).
    for (size_t i = 0; i < replaced.size(); ++i) {
        // Clears just the bits of the old file: a map byte of 1110 with an old one of 0110 becomes
        // 1000.
        for (int k = 0; k < MAP_BYTES; ++k)
            vol.map[k] &= static_cast<uint8_t>(~old_maps[i][static_cast<size_t>(k)]);
        // Entry n already holds the new file, so erasing it would lose that file. Its old sectors
        // have still been released above.
        if (replaced[i] == n)
            continue;
        EntryView old(entry(replaced[i]));
        old.set_type(0);
        std::memset(old.map(), 0, MAP_BYTES);
        // Two entries share a sector: entries 5 and 6 are both in index 2. The whole sector comes
        // from the image, so that must already hold the new entry in case it is the neighbour.
        if (!write_directory_sector((replaced[i] - 1) / 2))
            return PutResult::Failed;
    }
    if (progress.done)
        progress.done();
    return PutResult::Put;
}

UnpackResult unpack_file(Volume &v, const PcArchive &archive, const UnpackProgress &progress, Headers headers)
{
    const std::string &shown = archive.shown;
    FileSource in(open_archive(archive.host));
    if (!in.is_open()) {
        v.ui().problem({Problem::ArchiveCantOpen, shown, static_cast<unsigned>(errno)});
        return UnpackResult::Stopped;
    }
    return unpack_archive(v, in, nullptr, progress, shown, headers);
}

UnpackResult unpack_archive(Volume &v, FileSource &in, const std::function<bool(const RecordHeader &)> &wanted,
                            const UnpackProgress &progress, const std::string &shown, Headers headers)
{
    uint8_t flag;
    if (read_flag(in, flag) != ArchiveError::None) {
        v.ui().problem({Problem::ArchiveUnhandled, shown});
        return UnpackResult::NotArchive;
    }
    std::unique_ptr<uint8_t[]> blocks(new (std::nothrow) uint8_t[BLOCK_BUFFER]());
    TargetDisk target(v);
    if (!blocks || !target.reserve()) {
        v.ui().problem({Problem::ArchiveNoMemory, v.geo.dir_size * 5u + BLOCK_BUFFER / 1024});
        return UnpackResult::Stopped;
    }
    if (!target.scan_target(progress.scan))
        return UnpackResult::Stopped;

    bool refused = false;
    do {
        RecordHeader head;
        BlockHeader last;
        if (ArchiveError e = read_record_header(in, head); e != ArchiveError::None) {
            report(v, e, last);
            return UnpackResult::Stopped;
        }
        if (wanted && !wanted(head)) {
            if (ArchiveError e = skip_blocks(in); e != ArchiveError::None) {
                report(v, e, last);
                return UnpackResult::Stopped;
            }
            continue;
        }
        // The whole record is read and checked first; then the archive is
        // read again from its first block to put the file on the disk.
        const long blocks_start = in.tell();
        if (ArchiveError e = check_blocks(in, blocks.get(), last); e != ArchiveError::None) {
            report(v, e, last);
            return UnpackResult::Stopped;
        }
        const long record_end = in.tell();
        if (!in.seek(blocks_start)) {
            report(v, ArchiveError::EndOfFile, last);
            return UnpackResult::Stopped;
        }
        const RecordCheck checked =
            headers == Headers::Checked ? check_record(v, head, in, blocks.get()) : RecordCheck::Sound;
        if (checked == RecordCheck::Unread)
            return UnpackResult::Stopped;
        const bool fault = checked == RecordCheck::HeaderMismatch;
        if (!in.seek(fault ? record_end : blocks_start)) {
            report(v, ArchiveError::EndOfFile, last);
            return UnpackResult::Stopped;
        }
        if (fault) {
            v.ui().problem({Problem::RecordHeaderMismatch, head.name().c_str()});
            if (progress.refused)
                progress.refused();
            refused = true;
            continue;
        }
        ArchiveFeed feed(v, in, blocks.get());
        if (PutResult put = target.put_file(head, feed, progress.save); put != PutResult::Put)
            return put == PutResult::Declined ? UnpackResult::Declined : UnpackResult::Stopped;
    } while (another_record(in));
    return refused ? UnpackResult::Refused : UnpackResult::Done;
}
