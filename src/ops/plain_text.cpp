// Plain text told from other data by its bytes.
#include "ops/plain_text.h"

#include <algorithm>
#include <cstring>

#include <unistd.h>

#include "ops/read_file.h"
#include "platform/diskette.h"

namespace {

constexpr uint8_t TAB = 0x09, LF = 0x0A, FF = 0x0C, CR = 0x0D;

// Answers every question no and tells nothing: a look at the data must
// not put a question or a report before the copy's own. It notes a disk
// change the look came upon, which the look must not use up.
class Unheard : public Interaction {
public:
    bool retry(const Report &r) override
    {
        saw_change = saw_change || r.what == Problem::DiskChanged;
        return false;
    }
    void problem(const Report &r) override { saw_change = saw_change || r.what == Problem::MsdosDisk; }
    bool confirm(const Report &) override { return false; }
    bool saw_change = false;
};

// The volume's own Interaction back, its buffer as it was, and a disk
// change the look came upon still to be told, on every way out: the copy
// that follows then asks about the new disk, as it would have without the
// look.
class QuietLook {
public:
    explicit QuietLook(Volume &vol) : v(vol), ui(vol.ui())
    {
        std::memcpy(kept, v.buffer, sizeof kept);
        v.set_ui(quiet);
    }
    QuietLook(const QuietLook &) = delete;
    QuietLook &operator=(const QuietLook &) = delete;
    ~QuietLook()
    {
        v.set_ui(ui);
        std::memcpy(v.buffer, kept, sizeof kept);
        v.forget_cache();
        if (quiet.saw_change)
            v.bay().mark_changed(v.drive);
    }

private:
    Volume &v;
    Interaction &ui;
    Unheard quiet;
    uint8_t kept[SECTOR_BYTES];
};

} // namespace

bool is_plain_text(const uint8_t *bytes, size_t n)
{
    return std::all_of(bytes, bytes + n,
                       [](uint8_t c) { return c >= 0x20 || c == TAB || c == LF || c == FF || c == CR; });
}

bool pc_file_is_plain_text(const PcSource &source)
{
    if (source.whole())
        return is_plain_text(source.whole(), source.whole_size());
    // Read past the stream: the stream and what it has buffered stay as
    // they are, with no seek back.
    uint8_t chunk[4096];
    for (off_t pos = 0;;) {
        const ssize_t n = ::pread(fileno(source.get()), chunk, sizeof chunk, pos);
        if (n == 0)
            return true;
        if (n < 0 || !is_plain_text(chunk, static_cast<size_t>(n)))
            return false;
        pos += n;
    }
}

bool stored_file_is_plain_text(Volume &v, const FileEntry &e)
{
    QuietLook look(v);
    DiskFile file;
    // A sector at a time, only as far as the first byte that is not text.
    bool plain = true;
    const ReadResult read = read_entry_pieces(
        v, e.bytes.data(), file,
        [&plain](const uint8_t *bytes, size_t n) {
            plain = is_plain_text(bytes, n);
            return plain;
        },
        1);
    return read == ReadResult::Read && plain;
}
