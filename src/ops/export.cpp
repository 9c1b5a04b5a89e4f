// One file out in a PC form: the listing, the code converter, the snapshot
// export and the screen picture over the entry's data.
#include "ops/export.h"

#include "formats/basic_text.h"
#include "formats/listing.h"
#include "ops/tape_files.h"

namespace {

class VectorSink : public ByteSink {
public:
    explicit VectorSink(std::vector<uint8_t> &b) : bytes(b) {}
    bool put(const uint8_t *p, size_t n) override
    {
        bytes.insert(bytes.end(), p, p + n);
        return true;
    }
    size_t run() const override { return SECTOR_DATA; }

private:
    std::vector<uint8_t> &bytes;
};

} // namespace

ExportResult export_file(Volume &v, const FileEntry &file, const ExportForm &form, ByteSink &out,
                         const std::function<void(unsigned)> &figure)
{
    const EntryView e = file.view();
    const uint8_t kind = e.kind();
    if (!e.in_use() || !(kind_row(kind).forms & form_bit(form.form)))
        return ExportResult::NoForm;
    if (form.form == PcForm::Png) {
        std::vector<uint8_t> png;
        switch (screen_of(v, file.number, png)) {
        case ScreenResult::Shown: return out.put(png.data(), png.size()) ? ExportResult::Exported : ExportResult::SinkFailed;
        case ScreenResult::NoScreen: return ExportResult::NoForm;
        case ScreenResult::Failed: break;
        }
        return ExportResult::ReadFailed;
    }
    if (form.form == PcForm::Z80 || form.form == PcForm::Sna)
        return snapshot_to_pc(v, file, form.form == PcForm::Sna, out, figure);

    // A BASIC file's program alone is listed; the figure counts its
    // variables too. A program length beyond the total (a damaged entry)
    // counts as the total, so that the figure stays within 0-100.
    const uint32_t length = e.length();
    const uint32_t to_read = kind == KIND_BASIC ? e.prog_len() : length;
    EntrySource data(v, file, kind == KIND_OPENTYPE ? 0 : header::SIZE, to_read, length > to_read ? length : to_read);
    data.on_progress() = figure;
    if (!data.open())
        return ExportResult::ReadFailed;
    if (kind == KIND_BASIC) {
        const ListingResult r = form.form == PcForm::Basic ? list_basic_text(data, to_read, e.auto_run(), out)
                                                           : list_basic(data, to_read, out);
        if (r.error == ListingResult::LineNumber)
            v.ui().problem({Problem::ListingLineNumber, r.line});
        switch (r.error) {
        case ListingResult::Sink: return ExportResult::SinkFailed;
        case ListingResult::LineNumber:
        case ListingResult::Source: return ExportResult::ReadFailed;
        default: return ExportResult::Exported;
        }
    }
    switch (copy_code(data, to_read, out, form.code)) {
    case CodeResult::Sink: return ExportResult::SinkFailed;
    case CodeResult::Source: return ExportResult::ReadFailed;
    case CodeResult::Done: break;
    }
    return ExportResult::Exported;
}

ExportResult export_file(Volume &v, const FileEntry &e, const ExportForm &form, std::vector<uint8_t> &bytes,
                         const std::function<void(unsigned)> &figure)
{
    VectorSink sink(bytes);
    return export_file(v, e, form, sink, figure);
}
