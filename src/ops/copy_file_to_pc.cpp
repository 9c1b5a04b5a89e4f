// One file to the PC: read along its chain, converted, written.
#include "ops/copy_file_to_pc.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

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

// The PC file as the snapshot codec's sink, each piece written at once;
// the error of a failed write is kept.
class FileSink : public ByteSink {
public:
    explicit FileSink(FILE *f) : out(f) {}
    bool put(const uint8_t *data, size_t n) override
    {
        if (std::fwrite(data, 1, n, out) == n)
            return true;
        error = errno;
        return false;
    }
    int error = 0;

private:
    FILE *out;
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

ToPcResult copy_file_to_pc(Volume &v, const FileEntry &e, const ToPc &to, const ToPcProgress &progress)
{
    const uint8_t kind = e.view().kind();
    if (!has_pc_form(kind))
        return ToPcResult::NotCopied;
    const bool snapshot = kind == KIND_SNAP48 || kind == KIND_SNAP128;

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

    // A snapshot's bytes go to the stream as the codec makes them; the
    // others in blocks.
    FileSink direct(out.stream());
    PcFileSink blocks(out.stream());
    const ExportResult r = export_file(v, e, to.form, snapshot ? static_cast<ByteSink &>(direct) : blocks,
                                       progress.figure);
    switch (r) {
    case ExportResult::Exported: break;
    case ExportResult::NoForm:
    case ExportResult::Refused: return ToPcResult::NotCopied;
    case ExportResult::SinkFailed: return write_failed(v, to, out, snapshot ? direct.error : blocks.error);
    case ExportResult::ReadFailed:
        // What was read before the failure is kept as the PC file; an
        // unfinished snapshot leaves none.
        if (!snapshot && to.keep_partial && blocks.flush())
            out.commit(to.replace);
        return ToPcResult::Stop;
    }
    if (!blocks.flush())
        return write_failed(v, to, out, blocks.error);
    if (std::fflush(out.stream()) != 0 || std::ferror(out.stream()))
        return write_failed(v, to, out, errno);

    if (progress.figure)
        progress.figure(100);
    if (!out.commit(to.replace))
        return write_failed(v, to, out, out.error_number());
    return ToPcResult::Copied;
}
