// A new file onto the disk through the volume's file maker, with the
// moments of the copy told on the way.
#include "ops/write_file.h"

#include "formats/kinds.h"

namespace {

// Stores a new file by letting a FileData source write its bytes into a FileMaker and telling the
// source of each stage; BytesData is the source for bytes already in memory.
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
    NewFile made = file;
    // The file's type decides this, whatever the caller set in `header`.
    made.header = kind_has_header(file.type);
    FileMaker out(v, made, target);
    if (out.begin())
        return StoreResult::Failed;
    out.on_sector = [&data] { data.sector_written(); };
    data.started();
    switch (data.write(out)) {
    case FileData::Written: break;
    // Refused and Failed both return before finish and close, so complete() is not called for
    // them.
    case FileData::Refused: return StoreResult::NotStored;
    case FileData::Failed: return StoreResult::Failed;
    }
    if (out.finish())
        return StoreResult::Failed;
    data.all_written();
    // The source has its last say here: complete() is handed to close as a callback.
    return out.close([&data] { return data.complete(); });
}

StoreResult write_file(Volume &v, const NewFile &file, const Target &target, std::span<const uint8_t> bytes)
{
    BytesData data(bytes);
    return write_file(v, file, target, data);
}
