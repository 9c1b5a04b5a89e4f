// A new file onto the disk: data, header lengths, entry, replaced entries.
#include "ops/write_file.h"

#include <cstring>

#include "core/chain.h"
#include "core/directory.h"
#include "formats/kinds.h"

namespace {

constexpr uint32_t HEADER_LENGTH_MAX = 0xFFFF;

// The data stream of the new file as a sink, counting the data bytes.
class ChainSink : public ByteSink {
public:
    explicit ChainSink(ChainWriter &w) : out(w) {}
    bool put(const uint8_t *p, size_t n) override
    {
        if (out.write(p, n))
            return false;
        length += static_cast<uint32_t>(n);
        return true;
    }
    size_t run() const override { return out.run(); }
    uint32_t length = 0;

private:
    ChainWriter &out;
};

class BytesData : public FileData {
public:
    explicit BytesData(std::span<const uint8_t> b) : bytes(b) {}
    Outcome write(ByteSink &out) override { return out.put(bytes.data(), bytes.size()) ? Written : Failed; }

private:
    std::span<const uint8_t> bytes;
};

} // namespace

StoreResult write_file(Volume &v, const NewFile &file, const Target &target, FileData &data)
{
    SectorAddr first;
    if (v.get_sec(first))
        return StoreResult::Failed;
    ChainWriter out(v, first);
    out.on_sector = [&data] { data.sector_written(); };
    data.started();
    const uint8_t kind = file.type & KIND_MASK;
    const bool with_header = kind_has_header(kind);
    if (with_header) {
        const uint8_t head[header::SIZE] = {static_cast<uint8_t>(kind - 1), 0, 0,
                                            static_cast<uint8_t>(file.start), static_cast<uint8_t>(file.start >> 8),
                                            0, 0,
                                            static_cast<uint8_t>(file.auto_run), static_cast<uint8_t>(file.auto_run >> 8)};
        if (out.write(head, sizeof head))
            return StoreResult::Failed;
    }
    ChainSink sink(out);
    switch (data.write(sink)) {
    case FileData::Written: break;
    case FileData::Refused: return StoreResult::NotStored;
    case FileData::Failed: return StoreResult::Failed;
    }
    if (out.finish_spec_file())
        return StoreResult::Failed;
    data.all_written();

    const uint32_t length = sink.length;
    const unsigned prog_len = file.prog_len.value_or(kind == KIND_BASIC ? length : 0);
    if (with_header) {
        if (length > HEADER_LENGTH_MAX) {
            v.ui().problem({Problem::TooBigForHeader, std::string(file.name, entry::NAME_LEN)});
            return StoreResult::NotStored;
        }
        if (v.load_sector(first.track, first.sector))
            return StoreResult::Failed;
        put16(v.buffer + header::LENGTH, length);
        put16(v.buffer + header::PROG_LEN, prog_len);
        if (v.write_sector(first.track, first.sector))
            return StoreResult::Failed;
    }
    if (!data.complete())
        return StoreResult::NotStored;

    const unsigned n = target.entry;
    if (v.load_sector(entry_track(n), entry_sector(n)))
        return StoreResult::Failed;
    EntryView e(v.buffer + entry_offset(n));
    e.set_type(file.type);
    e.set_name(file.name);
    e.set_sectors(static_cast<unsigned>(out.sectors));
    e.set_first(out.first());
    e.set_map(out.file_map);
    uint8_t *b = e.bytes();
    if (kind == KIND_OPENTYPE) {
        set_opentype_length(b, length);
        put16(b + entry::START, 0);
        put16(b + entry::PROG_LEN, 0);
        put16(b + entry::AUTO_RUN, 0);
    } else if (with_header) {
        b[entry::HEADER] = static_cast<uint8_t>(kind - 1);
        put16(b + entry::LENGTH, length);
        put16(b + entry::START, file.start);
        put16(b + entry::PROG_LEN, prog_len);
        put16(b + entry::AUTO_RUN, file.auto_run);
    }
    if (v.write_sector(entry_track(n), entry_sector(n)))
        return StoreResult::Failed;
    return erase_replaced(v, target, n) ? StoreResult::Failed : StoreResult::Stored;
}

StoreResult write_file(Volume &v, const NewFile &file, const Target &target, std::span<const uint8_t> bytes)
{
    BytesData data(bytes);
    return write_file(v, file, target, data);
}

DiskError erase_replaced(Volume &v, const Target &target, unsigned kept)
{
    for (unsigned n : target.replaced) {
        if (n == kept)
            continue;
        if (DiskError e = v.load_sector(entry_track(n), entry_sector(n)))
            return e;
        v.buffer[entry_offset(n) + entry::TYPE] = 0;
        if (DiskError e = v.write_sector(entry_track(n), entry_sector(n)))
            return e;
    }
    return DiskError::None;
}
