// Tape files onto the disk through write_file, the disk's files through
// read_file as a .TAP, and screens through read_file as PNG pictures.
#include "ops/tape_files.h"

#include <algorithm>
#include <cstring>

#include "core/chain.h"
#include "formats/kinds.h"
#include "formats/screen_png.h"
#include "ops/read_file.h"
#include "ops/target_scan.h"
#include "ops/write_file.h"

namespace {

// The data of one tape file (after its header), with the figure of each
// sector as the share of the data written.
class TapeData : public FileData {
public:
    // Only views are kept: the bytes, the name and the steps must all outlive this object, which
    // store() ensures by holding them until write_file returns.
    TapeData(std::span<const uint8_t> b, const std::string &n, const TapeImportSteps &s)
        : bytes(b), name(n), steps(s)
    {
    }
    void started() override { tell(steps.copying, name); }
    // The whole body goes to the sink in one call; a put that returns false ends the write as
    // Failed.
    Outcome write(ByteSink &out) override { return out.put(bytes.data(), bytes.size()) ? Written : Failed; }
    void sector_written() override
    {
        // The last sector is seldom full, so the sum is held at the data's size. Without that, the
        // unsigned subtraction below would wrap round to a huge remainder.
        done = std::min(bytes.size(), done + static_cast<size_t>(SECTOR_DATA));
        tell(steps.figure, percent_done(static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(bytes.size() - done)));
    }
    void all_written() override { tell(steps.written); }

private:
    std::span<const uint8_t> bytes;
    const std::string &name;
    const TapeImportSteps &steps;
    size_t done = 0;
};

// What became of one file of the tape.
enum class Fate { Stored, Declined, NotStored, Failed };

// One file of the tape onto the disk, under its name.
Fate store(Volume &v, const DiskFile &f, const TapeImportSteps &steps)
{
    // Builds the directory details from the tape file, lets target_scan settle where it goes, then
    // writes it. The Fate returned decides whether import_tape goes on: only Failed stops the
    // tape.
    NewFile file;
    std::memcpy(file.name, f.name.data(), sizeof file.name);
    file.type = f.type;
    if (kind_has_header(f.type)) {
        // A file of a header kind whose header cannot be had is still stored, with the default
        // values of FileHeader.
        const FileHeader h = file_header(f).value_or(FileHeader{});
        file.start = h.start;
        file.auto_run = h.auto_run;
        file.prog_len = h.prog_len;
    }
    Target target;
    switch (target_scan(v, file.name, target, {})) {
    case ScanResult::Done: break;
    case ScanResult::Declined: return Fate::Declined;
    case ScanResult::Failed: return Fate::Failed;
    }
    // A scan that ends well can still leave no entry to write to. That counts as Failed, not
    // NotStored, so the rest of the tape is not tried.
    if (!target.entry) {
        v.ui().problem({Problem::TapeDirectoryFull});
        return Fate::Failed;
    }
    // The length is given because the name is a fixed field, padded and not ended by a zero.
    const std::string name(file.name, entry::NAME_LEN);
    TapeData data(f.body(), name, steps);
    switch (write_file(v, file, target, data)) {
    case StoreResult::Stored: return Fate::Stored;
    case StoreResult::NotStored: return Fate::NotStored;
    case StoreResult::Failed: break;
    }
    return Fate::Failed;
}

} // namespace

// Parses the whole tape first, then stores its items one at a time, so files stored before a
// failure stay on the disk and in the counts.
TapeImported import_tape(Volume &v, std::span<const uint8_t> bytes, TapeKind kind, const std::string &tape_name,
                         const TapeImportSteps &steps)
{
    const TapeContents tape = read_tape(bytes, kind, tape_name);
    TapeImported out;
    if (!tape.unreadable.empty()) {
        v.ui().problem({Problem::TapeLibraryMissing, tape.unreadable});
        out.failed = true;
        return out;
    }
    out.skipped = tape.skipped;
    for (const TapeItem &item : tape.items) {
        // An item without a file stands for a damaged block: it is counted and the tape goes on.
        if (!item.file) {
            v.ui().problem({Problem::TapeBlockDamaged, tape_name, item.block, static_cast<unsigned>(item.event)});
            ++out.not_stored;
            continue;
        }
        // A copy, since `admit` may change it. The warnings come before that call and so give the
        // name from the tape.
        std::string name = item.file->name_string();
        if (item.event == TapeEvent::Headerless)
            v.ui().problem({Problem::TapeNoHeader, name, item.block});
        else if (item.event == TapeEvent::OtherFlag)
            v.ui().problem({Problem::TapeOtherFlag, name, item.block, item.flag});
        if (steps.admit && !steps.admit(name, item.block)) {
            ++out.not_stored;
            continue;
        }
        DiskFile renamed;
        // The file is copied only when `admit` changed its name. The name must still be exactly
        // NAME_LEN characters: a longer one would make this comparison read past the tape file's
        // name, a shorter one the copy below read past its own end.
        const bool same_name = std::equal(name.begin(), name.end(), item.file->name.begin());
        if (!same_name) {
            renamed = *item.file;
            std::copy(name.begin(), name.begin() + entry::NAME_LEN, renamed.name.begin());
        }
        switch (store(v, same_name ? *item.file : renamed, steps)) {
        case Fate::Stored: ++out.stored; break;
        case Fate::Declined: ++out.declined; break;
        case Fate::NotStored: ++out.not_stored; break;
        case Fate::Failed: out.failed = true; return out;
        }
    }
    return out;
}

// Reads every file into memory before the tape is made, so a failed read returns with `bytes`
// still empty.
TapeExported export_tap(Volume &v, std::span<const unsigned> entries)
{
    TapeExported out;
    std::vector<DiskFile> files;
    // Runs parallel to `files`, as free entries leave gaps. With entries 3, 5 and 9 and 5 free, it
    // holds 3 and 9, and a refusal at index 1 is reported for entry 9.
    std::vector<unsigned> from;
    for (unsigned n : entries) {
        DiskFile f;
        const ReadResult r = read_file(v, n, f);
        if (r == ReadResult::Failed) {
            out.failed = true;
            return out;
        }
        if (r == ReadResult::NoFile)
            continue;
        files.push_back(std::move(f));
        from.push_back(n);
    }
    TapWritten tap = write_tap(files);
    out.bytes = std::move(tap.bytes);
    for (const RefusedFile &r : tap.refused)
        out.refused.push_back({from[r.index], files[r.index].name_string(), r.reason});
    return out;
}

// The span returned points into `data` or is made from it by snapshot_screen; nothing is copied
// here, so the caller keeps `data` alive while using it.
std::optional<std::span<const uint8_t>> file_screen(uint8_t type, std::span<const uint8_t> data)
{
    // The bits outside KIND_MASK play no part in the choice.
    const uint8_t kind = type & KIND_MASK;
    if (kind == KIND_CODE && data.size() == screen::SIZE)
        return data;
    // A +D screen runs to the end of its last sector: it is one when its
    // data open with a 9-byte header of a screen's length.
    if (kind == KIND_SCREEN && data.size() >= header::SIZE + screen::SIZE &&
        get16(data.data() + header::LENGTH) == screen::SIZE)
        return data.subspan(header::SIZE, screen::SIZE);
    // Data may run on past the image, so a longer file is accepted and cut to the exact image size
    // before snapshot_screen sees it.
    if (kind == KIND_SNAP48 && data.size() >= snapshot_image::SIZE_48K)
        return snapshot_screen(data.first(snapshot_image::SIZE_48K));
    if (kind == KIND_SNAP128 && data.size() >= snapshot_image::SIZE_128K)
        return snapshot_screen(data.first(snapshot_image::SIZE_128K));
    return std::nullopt;
}

// `f` owns the bytes that `shown` views, so it has to live until the picture is made. `png` is
// changed only when the result is Shown.
ScreenResult screen_of(Volume &v, unsigned entry_no, std::vector<uint8_t> &png)
{
    DiskFile f;
    switch (read_file(v, entry_no, f)) {
    case ReadResult::Read: break;
    case ReadResult::NoFile: return ScreenResult::NoScreen;
    case ReadResult::Failed: return ScreenResult::Failed;
    }
    const std::optional<std::span<const uint8_t>> shown = file_screen(f.type, f.body());
    if (!shown)
        return ScreenResult::NoScreen;
    // A screen that gives no picture is answered as NoScreen, without a report from here.
    std::optional<std::vector<uint8_t>> picture = screen_png(*shown);
    if (!picture)
        return ScreenResult::NoScreen;
    png = std::move(*picture);
    return ScreenResult::Shown;
}

// Keeps to the same kinds and sizes as file_screen, with the room in the sectors standing in for
// the data's size. A change to one needs the same change in the other.
bool screen_by_entry(uint8_t type, uint32_t length, unsigned sectors)
{
    const size_t data = size_t{sectors} * static_cast<size_t>(SECTOR_DATA);
    switch (type & KIND_MASK) {
    case KIND_CODE: return length == screen::SIZE;
    // The 9-byte header lies within the data, so 6912 bytes of screen need sectors holding at
    // least 6921.
    case KIND_SCREEN: return length == screen::SIZE && data >= header::SIZE + screen::SIZE;
    case KIND_SNAP48: return data >= snapshot_image::SIZE_48K;
    case KIND_SNAP128: return data >= snapshot_image::SIZE_128K;
    default: return false;
    }
}
