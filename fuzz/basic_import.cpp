// Fuzz target: the bytes after the first are a PC text imported as BASIC;
// bit 0 of the first byte makes keywords case-sensitive, bits 1-7 give the
// disk's options (see apply_options). The tokeniser codec reads the text
// whole, in one piece and a byte at a time alike; then the import
// operation puts it on a disk holding one file. A text the codec refuses
// leaves the image as it was; a text imported is a BASIC file in the entry
// the target scan gave, its header and then the codec's program; the
// earlier file stays intact either way.
#include <cstdint>
#include <string>
#include <vector>

#include "core/directory.h"
#include "formats/basic.h"
#include "formats/tokeniser.h"
#include "keep_file.h"
#include "ops/import_pc_file.h"
#include "ops/target_scan.h"

namespace {

constexpr char NAME[] = "PROG      ";

// The text in memory, handed over `piece` bytes at a time at most.
class TextSource : public ByteSource {
public:
    TextSource(const uint8_t *bytes, size_t size, size_t most) : at(bytes), left(size), piece(most) {}
    size_t next(uint8_t *dest, size_t max) override
    {
        const size_t n = std::min({max, left, piece});
        std::memcpy(dest, at, n);
        at += n;
        left -= n;
        return n;
    }

private:
    const uint8_t *at;
    size_t left, piece;
};

Tokenised tokenise_text(const uint8_t *text, size_t size, bool case_sensitive, size_t piece)
{
    TextSource source(text, size, piece);
    return tokenise(source, case_sensitive, Geometry{}.data_sectors() * SECTOR_DATA);
}

bool same(const Tokenised &a, const Tokenised &b)
{
    if (a.error != b.error || a.line != b.line || a.number != b.number || a.program != b.program ||
        a.reads != b.reads || a.cut != b.cut || a.lines.size() != b.lines.size())
        return false;
    for (size_t i = 0; i < a.lines.size(); ++i)
        if (a.lines[i].end != b.lines[i].end || a.lines[i].reads != b.lines[i].reads)
            return false;
    return true;
}

// The codec's result, read for itself: lines that end in order within the
// program, and a program that is the lines.
void check_tokenised(const Tokenised &t)
{
    size_t end = 0;
    uint32_t reads = 0;
    for (const TokenisedLine &line : t.lines) {
        if (line.end <= end || line.reads < reads || line.reads > t.reads)
            fuzz::finding("tokenised lines out of order");
        end = line.end;
        reads = line.reads;
    }
    if (end != t.program.size())
        fuzz::finding("a tokenised program that is not its lines");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool case_sensitive = data[0] & 1;
    const uint8_t *text = data + 1;
    const size_t text_size = size - 1;
    const Tokenised t = tokenise_text(text, text_size, case_sensitive, text_size ? text_size : 1);
    if (!same(t, tokenise_text(text, text_size, case_sensitive, 1)))
        fuzz::finding("the tokeniser reads otherwise when the text comes a byte at a time");
    check_tokenised(t);

    fuzz::Disk d;
    fuzz::put_keep_file(d);
    fuzz::apply_options(d, data[0]);
    const std::vector<uint8_t> before = d.mem->image();
    Target target;
    if (target_scan(d.vol, NAME, target, {}) != ScanResult::Done || !target.entry) {
        fuzz::check_same(before, d, "the target scan");
        return 0;
    }
    // The input as a PC file (a copy: a memory stream takes writable bytes).
    std::vector<uint8_t> copy(text, text + text_size);
    const fuzz::File input = fuzz::memory_file(copy);
    ImportDetails details;
    std::memcpy(details.name, NAME, entry::NAME_LEN);
    details.type = KIND_BASIC;
    details.auto_run = NO_AUTO_RUN;
    ImportSteps steps;
    steps.case_question = [&] { return case_sensitive; };
    const StoreResult result =
        import_pc_file(d.vol, input.get(), static_cast<uint32_t>(text_size), target, details, steps);

    fuzz::check_keep_file(d, before, {target.entry});
    if (t.error) {
        if (result != StoreResult::NotStored)
            fuzz::finding("a text the codec refuses was not refused");
        fuzz::check_same(before, d, "a refused text");
        return 0;
    }
    if (result != StoreResult::Stored)
        return 0;
    if (t.cut)
        fuzz::finding("a program larger than the disk was stored");
    EntryView e(d.entry(target.entry));
    const std::vector<uint8_t> stored = fuzz::chain_data(d, e.first(), e.sectors());
    const size_t length = t.program.size();
    if (e.type() != KIND_BASIC || e.name() != NAME || e.length16() != length || e.prog_len() != length ||
        e.start() != BASIC_START || e.auto_run() != NO_AUTO_RUN || stored.size() < header::SIZE + length ||
        !std::equal(e.bytes() + entry::HEADER, e.bytes() + entry::HEADER + header::SIZE, stored.begin()))
        fuzz::finding("the imported program has another entry or header");
    if (!std::equal(t.program.begin(), t.program.end(), stored.begin() + header::SIZE))
        fuzz::finding("the imported program is not the codec's");
    return 0;
}
