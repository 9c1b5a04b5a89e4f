// One file to the PC: read along its chain, converted, written.
#include "ops/copy_file_to_pc.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/chain.h"
#include "core/directory.h"
#include "formats/listing.h"
#include "ops/snapshot_export.h"
#include "platform/pcdrive.h"

namespace {

// The file's data along its chain, the rest of the sector in hand at most
// at a time: the next sector is read only when a byte of it is needed, as
// byte_from_spec reads it (and reports what stops it).
class ChainSource : public ByteSource {
public:
    explicit ChainSource(ChainReader &r) : in(r) {}
    size_t next(uint8_t *dest, size_t max) override
    {
        size_t rest = in.pos < SECTOR_DATA ? std::min(static_cast<size_t>(SECTOR_DATA - in.pos), size_t{in.length}) : 0;
        return in.read(dest, std::min(max, rest ? rest : 1));
    }

private:
    ChainReader &in;
};

// The PC file as a sink, in blocks; the error of a failed write is kept.
class PcFileSink : public ByteSink {
public:
    explicit PcFileSink(FILE *f) : out(f) {}
    bool put(const uint8_t *p, size_t n) override
    {
        if (n == 1 && used < sizeof block) {
            block[used++] = *p;
            return true;
        }
        while (n) {
            if (used == sizeof block && !flush())
                return false;
            size_t part = std::min(n, sizeof block - used);
            std::memcpy(block + used, p, part);
            used += part;
            p += part;
            n -= part;
        }
        return true;
    }
    bool flush()
    {
        size_t n = used;
        used = 0;
        if (n && std::fwrite(block, 1, n, out) != n) {
            error = errno;
            return false;
        }
        return true;
    }
    int error = 0;

private:
    FILE *out;
    uint8_t block[4096];
    size_t used = 0;
};

struct FileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};
using PcFile = std::unique_ptr<FILE, FileCloser>;

// Ends a copy whose PC file could not be written: the file is closed (if
// it still is open) and deleted, and the command stops.
ToPcResult write_failed(Volume &v, const ToPc &to, PcFile &out, int error)
{
    out.reset();
    bool removed = pc_remove(to.outfile) == 0;
    v.ui().problem({Problem::CannotWritePc, to.shown, static_cast<unsigned>(error ? error : EIO), removed});
    return ToPcResult::Stop;
}

} // namespace

bool has_pc_form(uint8_t kind)
{
    return kind == KIND_BASIC || kind == KIND_CODE || kind == KIND_OPENTYPE || kind == KIND_SNAP48 ||
           kind == KIND_SNAP128;
}

ToPcResult copy_file_to_pc(Volume &v, int offset, const ToPc &to, const ToPcProgress &progress)
{
    const EntryView e(v.buffer + offset);
    const uint8_t kind = e.kind();
    if (!has_pc_form(kind))
        return ToPcResult::NotCopied;
    const bool snapshot = kind == KIND_SNAP48 || kind == KIND_SNAP128;

    // A BASIC file's program alone is listed; the figure counts its
    // variables too. A program length beyond the total (a damaged entry)
    // counts as the total, so that the figure stays within 0-100.
    const uint32_t length = e.length();
    const uint32_t to_read = kind == KIND_BASIC ? e.prog_len() : length;
    const SectorAddr first = e.first();
    ChainReader in(v, e.sectors(), e.map(), to_read, length > to_read ? length : to_read);
    in.on_progress = progress.figure;

    PcFile out(pc_fopen(to.outfile, "wb"));
    if (!out) {
        v.ui().problem({Problem::CannotOpenOutput, to.shown});
        return ToPcResult::Stop;
    }
    if (progress.opened)
        progress.opened();

    if (snapshot) {
        // An unfinished snapshot export leaves no PC file behind.
        int result = snapshot_to_pc(v, out.get(), offset, to.snap_type, progress.figure);
        if (result == SNAPSHOT_WRITE_FAILED)
            return write_failed(v, to, out, errno);
        if (result != 1) {
            out.reset();
            pc_remove(to.outfile);
            return result == 0 ? ToPcResult::NotCopied : ToPcResult::Stop;
        }
    } else {
        // A read error keeps what was written so far.
        if (in.start(first, kind == KIND_OPENTYPE ? 0 : header::SIZE))
            return ToPcResult::Stop;
        ChainSource data(in);
        PcFileSink sink(out.get());
        bool sink_failed, read_failed;
        if (kind == KIND_BASIC) {
            ListingResult r = list_basic(data, to_read, sink);
            if (r.error == ListingResult::LineNumber)
                v.ui().problem({Problem::ListingLineNumber, r.line});
            sink_failed = r.error == ListingResult::Sink;
            read_failed = r.error == ListingResult::LineNumber || r.error == ListingResult::Source;
        } else {
            CodeResult r = copy_code(data, to_read, sink, to.form);
            sink_failed = r == CodeResult::Sink;
            read_failed = r == CodeResult::Source;
        }
        if (sink_failed)
            return write_failed(v, to, out, sink.error);
        if (read_failed) {
            sink.flush();
            return ToPcResult::Stop;
        }
        if (!sink.flush())
            return write_failed(v, to, out, sink.error);
    }
    if (std::fflush(out.get()) != 0 || std::ferror(out.get()))
        return write_failed(v, to, out, errno);

    if (progress.figure)
        progress.figure(100);
    if (std::fclose(out.release()) != 0)
        return write_failed(v, to, out, errno);
    return ToPcResult::Copied;
}
