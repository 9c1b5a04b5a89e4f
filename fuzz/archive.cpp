// Fuzz target: the bytes after the first are a packed archive. The codec
// reads it whole (flag, records, blocks, compressed blocks decoded); the
// records it read must list the same when viewed, and, written again as a
// plain archive, read back as the same headers and sector images. The
// unpack operation then puts it on a disk holding one file (the first
// byte's bits 1-7 give the disk's options, see apply_options), every
// question to replace a file answered no: only free entries and free
// sectors may change, and an unpacking that is done leaves each record as
// a file with the record's header and data.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/directory.h"
#include "formats/archive.h"
#include "keep_file.h"
#include "ops/unpack.h"
#include "ops/view.h"

namespace {

constexpr unsigned IMAGE = SECTOR_BYTES; // a sector image, its link included

// Keeps a copy of what it reads, so that a block's own bytes can be looked
// at after the codec has decoded it in place.
class TeeSource : public ArchiveSource {
public:
    explicit TeeSource(ArchiveSource &source) : in(source) {}
    size_t read(uint8_t *dest, size_t n) override
    {
        const size_t got = in.read(dest, n);
        taken.insert(taken.end(), dest, dest + got);
        return got;
    }
    std::vector<uint8_t> taken;

private:
    ArchiveSource &in;
};

struct Record {
    RecordHeader head;
    std::vector<uint8_t> images; // 512 bytes for each sector image
    // Which bytes of `images` their block gives: a stored block shorter
    // than its images, and a compressed one that decodes to fewer bytes,
    // leave the rest of the buffer as an earlier block left it.
    std::vector<bool> given;
    bool complete = false; // every block read, up to the end mark
};

struct Walk {
    ArchiveError error = ArchiveError::None;
    uint8_t flag = PLAIN;
    std::vector<Record> records; // every record whose header was read
};

// The whole archive through the codec, as far as it reads.
Walk walk_archive(ArchiveSource &source)
{
    Walk w;
    TeeSource in(source);
    if ((w.error = read_flag(in, w.flag)) != ArchiveError::None)
        return w;
    std::vector<uint8_t> blocks(BLOCK_BUFFER);
    do {
        Record r;
        if ((w.error = read_record_header(in, r.head)) != ArchiveError::None)
            return w;
        w.records.push_back(r);
        Record &rec = w.records.back();
        for (;;) {
            in.taken.clear();
            BlockHeader head;
            if ((w.error = read_block(in, blocks.data(), head)) != ArchiveError::None)
                return w;
            if (head.len == 0)
                break;
            if (head.len > BLOCK_BUFFER || head.secs < 1 || head.secs > block::MAX_SECS)
                fuzz::finding("a block read with fields out of bounds");
            // Stored: bytes 0 to len - 1. Compressed: the trailer's
            // destination end DE down BC bytes.
            unsigned low = 0, high = head.len;
            if (head.comp_info) {
                const uint8_t *trailer = in.taken.data() + in.taken.size() - block::TRAILER;
                const unsigned DE = get16(trailer + 2), BC = get16(trailer + 4);
                low = DE + 1 - BC;
                high = DE + 1;
            }
            rec.images.insert(rec.images.end(), blocks.begin(), blocks.begin() + head.secs * IMAGE);
            for (unsigned i = 0; i < head.secs * IMAGE; ++i)
                rec.given.push_back(i >= low && i < high);
        }
        rec.complete = true;
    } while (another_record(in));
    return w;
}

bool same_header(const RecordHeader &a, const RecordHeader &b)
{
    return !std::memcmp(a.bytes, b.bytes, record::SIZE);
}

// The records read whole, written again as a plain archive of stored blocks.
std::vector<uint8_t> rewrite(const std::vector<Record> &records)
{
    ArchiveBytesOut out;
    bool ok = write_flag(out, PLAIN);
    for (size_t i = 0; i < records.size(); ++i) {
        const Record &r = records[i];
        ok = ok && (i == 0 || write_separator(out)) && write_record_header(out, r.head);
        const unsigned images = static_cast<unsigned>(r.images.size() / IMAGE);
        for (unsigned done = 0; ok && done < images; done += block::MAX_SECS)
            ok = write_block(out, r.images.data() + done * IMAGE, std::min<unsigned>(block::MAX_SECS, images - done));
        ok = ok && write_record_end(out);
    }
    if (!ok || !write_archive_end(out))
        fuzz::finding("writing to memory failed");
    return out.bytes;
}

void check_codec(const uint8_t *data, size_t size, const Walk &w)
{
    // Viewing steps over blocks unread: up to where the codec stopped it
    // reads the same records, and as many when the codec read them all.
    ArchiveBytesIn again(data, size);
    const ArchiveContents view = view_archive(again);
    if (w.error == ArchiveError::UnknownFlag) {
        if (view.outcome != ArchiveContents::Outcome::UnknownFlag)
            fuzz::finding("viewing takes a flag the codec refuses");
        return;
    }
    if (view.flag != w.flag || view.records.size() < w.records.size())
        fuzz::finding("viewing lists fewer records than the codec reads");
    for (size_t i = 0; i < w.records.size(); ++i)
        if (!same_header(view.records[i], w.records[i].head))
            fuzz::finding("viewing lists record " + std::to_string(i) + " otherwise");
    if (w.error == ArchiveError::None &&
        (view.outcome != ArchiveContents::Outcome::Listed || view.records.size() != w.records.size()))
        fuzz::finding("viewing ends otherwise than the codec");

    // What was read whole goes back into an archive and reads back the same.
    std::vector<Record> whole;
    for (const Record &r : w.records)
        if (r.complete)
            whole.push_back(r);
    if (whole.empty())
        return;
    const std::vector<uint8_t> bytes = rewrite(whole);
    ArchiveBytesIn source(bytes.data(), bytes.size());
    const Walk back = walk_archive(source);
    if (back.error != ArchiveError::None || back.flag != PLAIN || back.records.size() != whole.size())
        fuzz::finding("the archive written again does not read back");
    for (size_t i = 0; i < whole.size(); ++i)
        if (!same_header(back.records[i].head, whole[i].head) || back.records[i].images != whole[i].images)
            fuzz::finding("record " + std::to_string(i) + " did not come back as it went");
}

// After an unpacking that is done: each record is the file in the entry it
// took (the lowest free one as each came; a record of type 0 leaves its
// entry free for the next), with the record's header, a chain of its
// sector count, and the data its blocks gave.
void check_unpacked(fuzz::Disk &d, const std::vector<uint8_t> &before, const Walk &w)
{
    std::vector<bool> in_use(d.vol.geo.entries() + 1u);
    for (unsigned n = 1; n <= d.vol.geo.entries(); ++n)
        in_use[n] = d.entry_in(before, n)[entry::TYPE] != 0;
    std::vector<unsigned> taken(w.records.size());
    for (size_t i = 0; i < w.records.size(); ++i) {
        unsigned n = 1;
        while (n <= d.vol.geo.entries() && in_use[n])
            ++n;
        if (n > d.vol.geo.entries())
            fuzz::finding("unpacking is done with more records than free entries");
        taken[i] = n;
        in_use[n] = w.records[i].head.type() != 0;
    }
    for (size_t i = 0; i < w.records.size(); ++i) {
        const bool overwritten = std::find(taken.begin() + static_cast<long>(i) + 1, taken.end(), taken[i]) != taken.end();
        if (overwritten)
            continue;
        const Record &r = w.records[i];
        EntryView e(d.entry(taken[i]));
        if (!same_header(RecordHeader::of_entry(e.bytes()), r.head))
            fuzz::finding("record " + std::to_string(i) + " unpacked with another header");
        const std::vector<uint8_t> got = fuzz::chain_data(d, e.first(), e.sectors());
        const size_t images = r.images.size() / IMAGE;
        if (e.sectors() != images || got.size() != images * SECTOR_DATA)
            fuzz::finding("record " + std::to_string(i) + " unpacked with another number of sectors");
        for (size_t k = 0; k < images; ++k)
            for (size_t b = 0; b < SECTOR_DATA; ++b)
                if (r.given[k * IMAGE + b] && got[k * SECTOR_DATA + b] != r.images[k * IMAGE + b])
                    fuzz::finding("record " + std::to_string(i) + " unpacked with other data");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    ArchiveBytesIn source(data + 1, size - 1);
    const Walk w = walk_archive(source);
    check_codec(data + 1, size - 1, w);

    // The unpack operation reads the archive as a PC file.
    fuzz::write_pc_file("A.PAK", data + 1, size - 1);

    fuzz::Disk d;
    fuzz::put_keep_file(d);
    fuzz::apply_options(d, data[0]);
    const std::vector<uint8_t> before = d.mem->image();
    const UnpackResult result = unpack_file(d.vol, PcArchive{fuzz::scratch_dir() + "/A.PAK", "A.PAK"}, {});
    fuzz::check_keep_file(d, before, fuzz::free_entries(d, before));
    if (result == UnpackResult::Done) {
        if (w.error != ArchiveError::None || w.records.empty())
            fuzz::finding("an archive the codec refuses was unpacked");
        check_unpacked(d, before, w);
    }
    return 0;
}
