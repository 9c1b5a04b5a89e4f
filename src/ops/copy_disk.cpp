// Copying files between two disks: each file read whole from the source
// as pack reads it, then put on the target as unpack puts it.
#include "ops/copy_disk.h"

#include <memory>
#include <new>

#include "ops/pack.h"

namespace {

// A file's sector images held in memory, handed over at once.
class HeldImages : public ImageFeed {
public:
    explicit HeldImages(const std::vector<uint8_t> &all) : images(all) {}
    int next(const uint8_t *&run) override
    {
        if (given)
            return 0;
        given = true;
        run = images.data();
        return static_cast<int>(images.size() / 512);
    }

private:
    const std::vector<uint8_t> &images;
    bool given = false;
};

} // namespace

CopyResult copy_disk(Volume &from, Volume &to, const std::vector<unsigned> &entries, const CopyProgress &progress)
{
    std::unique_ptr<uint8_t[]> blocks(new (std::nothrow) uint8_t[BLOCK_BUFFER]);
    TargetDisk target(to);
    if (!blocks || !target.reserve()) {
        to.ui().problem({Problem::ArchiveNoMemory, to.geo.dir_size * 5u + BLOCK_BUFFER / 1024});
        return CopyResult::Stopped;
    }
    if (!target.scan_target(progress.scan))
        return CopyResult::Stopped;

    for (size_t i = 0; i < entries.size(); ++i) {
        if (progress.file_started)
            progress.file_started(i);
        RecordHeader head;
        std::vector<uint8_t> images;
        const RecordReading reading{
            [&](const RecordHeader &h) {
                head = h;
                return true;
            },
            [&](const uint8_t *run, unsigned n) {
                images.insert(images.end(), run, run + n * 512);
                return true;
            },
            progress.sector_read,
        };
        from.forget_cache();
        if (read_record(from, entries[i], blocks.get(), reading) != PackResult::Done)
            return CopyResult::Stopped;
        HeldImages feed(images);
        if (target.put_file(head, feed, progress.save) != PutResult::Put)
            return CopyResult::Stopped;
    }
    return CopyResult::Done;
}
