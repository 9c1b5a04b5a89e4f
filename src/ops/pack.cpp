// Packing files of the disk into an archive on the PC drive.
#include "ops/pack.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/chain_walk.h"
#include "core/directory.h"
#include "core/files.h"

// Turns directory entries into an archive in three layers: pack_file allocates the buffer and
// opens the output, pack_archive writes the marks around the records, and read_record follows one
// file's chain and hands its header and blocks to callbacks. All records pass through the one
// buffer `blocks`, which is filled afresh for each block. The first result other than Done ends
// the work and is returned unchanged.
PackResult read_record(Volume &v, unsigned n, uint8_t *blocks, const RecordReading &to)
{
    FileEntry file;
    if (stat_file(v, n, file))
        return PackResult::Failed;
    const EntryView e = file.view();
    if (!to.header(RecordHeader::of_entry(e.bytes())))
        return PackResult::Failed;

    // The chain is copied as it is, its link bytes and all: the count
    // alone bounds it, and it must end there.
    const unsigned total = e.sectors();
    unsigned remaining = total;
    ChainWalk walk(v, e.first(), total, nullptr, MapRule::Ignored, false);
    // The inner loop fills one block and the outer hands it on, so a file of 70 sectors goes out
    // as blocks of 32, 32 and 6. With a count of zero neither runs, and nothing is divided by
    // total.
    while (remaining) {
        unsigned k = 0;
        for (; k < block::MAX_SECS && remaining; ++k, --remaining) {
            if (!walk.next()) {
                if (walk.end() != ChainEnd::Missing)
                    return PackResult::Failed;
                v.ui().problem({Problem::PackChainEnded});
                return PackResult::ChainEnded;
            }
            // remaining still includes this sector, so the figure starts at 0 and stops short of
            // 100: the last of 70 gives 6900 / 70 = 98.
            if (to.sector_read)
                to.sector_read((total - remaining) * 100 / total);
            std::memcpy(blocks + k * 512, v.buffer, 512);
        }
        if (!to.block(blocks, k))
            return PackResult::Failed;
    }
    // The loop stops on the count, so the link left by the last sector must be 0, 0. By now every
    // block has been handed on.
    if (walk.link().track != 0 || walk.link().sector != 0) {
        v.ui().problem({Problem::PackNoEndMarker});
        return PackResult::Failed;
    }
    return PackResult::Done;
}

PackResult pack_file(Volume &v, const PcArchive &file, const std::vector<unsigned> &entries, uint8_t compression,
                     bool replace, const PackProgress &progress)
{
    std::unique_ptr<uint8_t[]> blocks(new (std::nothrow) uint8_t[BLOCK_BUFFER]);
    if (!blocks) {
        v.ui().problem({Problem::ArchiveNoMemory, BLOCK_BUFFER / 1024});
        return PackResult::Failed;
    }
    const std::string &shown = file.shown;
    FileSink out(file.host);
    if (!out.is_open()) {
        v.ui().problem({Problem::ArchiveCantOpen, shown, static_cast<unsigned>(out.error_number())});
        return PackResult::Failed;
    }
    PackResult r = pack_archive(v, out, shown, blocks.get(), entries, compression, progress);
    // close is called only after Done, and its failure turns that Done into Failed.
    if (r == PackResult::Done && !out.close(replace)) {
        v.ui().problem({Problem::ArchiveCantWrite, shown, static_cast<unsigned>(out.error_number())});
        return PackResult::Failed;
    }
    return r;
}

PackResult pack_archive(Volume &v, ArchiveSink &out, const std::string &shown, uint8_t *blocks,
                        const std::vector<unsigned> &entries, uint8_t compression, const PackProgress &progress)
{
    // Each write is checked where it is made: the report names the archive.
    auto written = [&](bool ok) {
        if (!ok)
            v.ui().problem({Problem::ArchiveCantWrite, shown, static_cast<unsigned>(errno)});
        return ok;
    };
    // A false from written has been reported already, so read_record returns Failed without a
    // report of its own.
    const RecordReading reading{
        [&](const RecordHeader &head) { return written(write_record_header(out, head)); },
        [&](const uint8_t *images, unsigned n) { return written(write_block(out, images, n)); },
        progress.sector_read,
    };

    if (!written(write_flag(out, compression)))
        return PackResult::Failed;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Separators go between records only: three entries get two.
        if (i > 0 && !written(write_separator(out)))
            return PackResult::Failed;
        if (progress.file_started)
            progress.file_started(i);
        if (PackResult r = read_record(v, entries[i], blocks, reading); r != PackResult::Done)
            return r;
        if (!written(write_record_end(out)))
            return PackResult::Failed;
        if (progress.file_done)
            progress.file_done();
    }
    return written(write_archive_end(out)) ? PackResult::Done : PackResult::Failed;
}
