// One file to the PC: read along its chain, converted, written.
#include "ops/copy_file_to_pc.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/chain.h"
#include "core/directory.h"
#include "formats/listing.h"
#include "ops/chain_source.h"
#include "ops/snapshot_export.h"
#include "platform/atomic_file.h"

namespace {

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
    // The room left in the block; a full block is written at the next byte.
    size_t run() const override { return used < sizeof block ? sizeof block - used : 1; }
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

// Ends a copy whose PC file could not be written, and the command stops.
// A file written whole or not at all never gets its name (what the name
// held before stays). One written in place (the name links to a device)
// loses its name as an incomplete file does; a device node itself is
// never removed.
ToPcResult write_failed(Volume &v, const ToPc &to, const AtomicFile &out, int error)
{
    bool removed = true;
    struct stat st;
    if (out.in_place() && ::lstat(to.outfile.c_str(), &st) == 0 && (S_ISLNK(st.st_mode) || S_ISREG(st.st_mode)))
        removed = std::remove(to.outfile.c_str()) == 0;
    v.ui().problem({Problem::CannotWritePc, to.shown, static_cast<unsigned>(error ? error : EIO), removed});
    return ToPcResult::Stop;
}

} // namespace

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

    // The PC file is written whole or not at all: a kill, a stop or a
    // failure never leaves part of it under its name.
    AtomicFile out(to.outfile, AtomicFile::Sync::RenameOnly,
                   to.absent ? AtomicFile::Entry::Absent : AtomicFile::Entry::Unknown);
    if (!out.stream()) {
        v.ui().problem({Problem::CannotOpenOutput, to.shown, static_cast<unsigned>(out.error_number())});
        return ToPcResult::Stop;
    }
    if (progress.opened)
        progress.opened();

    if (snapshot) {
        // An unfinished snapshot export leaves no PC file behind.
        int result = snapshot_to_pc(v, out.stream(), offset, to.snap_type, progress.figure);
        if (result == SNAPSHOT_WRITE_FAILED)
            return write_failed(v, to, out, errno);
        if (result != 1)
            return result == 0 ? ToPcResult::NotCopied : ToPcResult::Stop;
    } else {
        // A read error keeps what was written so far, even nothing.
        if (in.start(first, kind == KIND_OPENTYPE ? 0 : header::SIZE)) {
            if (to.keep_partial)
                out.commit(to.replace);
            return ToPcResult::Stop;
        }
        ChainSource data(in);
        PcFileSink sink(out.stream());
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
            // What was read before the failure is kept as the PC file.
            if (to.keep_partial && sink.flush())
                out.commit(to.replace);
            return ToPcResult::Stop;
        }
        if (!sink.flush())
            return write_failed(v, to, out, sink.error);
    }
    if (std::fflush(out.stream()) != 0 || std::ferror(out.stream()))
        return write_failed(v, to, out, errno);

    if (progress.figure)
        progress.figure(100);
    if (!out.commit(to.replace))
        return write_failed(v, to, out, out.error_number());
    return ToPcResult::Copied;
}
