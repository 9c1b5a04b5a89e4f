// Snapshot import: the PC file decoded whole and checked, then the memory
// image written along a new chain, the entry filled with the registers, and
// the stack bytes put into the image.
#include "ops/snapshot_import.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "core/snapshot_layout.h"
#include "formats/sna.h"
#include "formats/z80.h"

namespace {

// What the +D/DISCiPLE snapshot takes from a PC file's header.
struct PlusdForm {
    bool is_128 = false;
    uint8_t port = 0;
    SnapshotRegisters regs;
    uint8_t r = 0; // entry byte 238
    uint32_t saved_sp = 0;
    uint8_t stack[stack::SIZE] = {};
    int stack_count = 0; // .SNA: 4, its PC is in the memory already
};

PlusdForm from_z80(const Z80Header &h)
{
    PlusdForm p;
    p.is_128 = h.is_128;
    p.port = h.port;
    p.regs = h.regs;
    p.r = h.r;
    p.saved_sp = (h.sp - 6u) & 0xFFFF;
    const uint8_t iff = h.iff1 | h.iff2;
    p.stack[stack::IFF] = iff ? static_cast<uint8_t>(iff | stack::IFF_ENABLED) : 0;
    p.stack[stack::R] = static_cast<uint8_t>((h.r & 0x7F) | ((h.flags & z80::FLAG_R7) << 7));
    p.stack[stack::F] = h.f;
    p.stack[stack::A] = h.a;
    put16(p.stack + stack::PC, h.pc);
    p.stack_count = stack::SIZE;
    return p;
}

PlusdForm from_sna(const SnaHeader &h)
{
    PlusdForm p;
    p.is_128 = h.is_128;
    p.port = h.port;
    p.regs = h.regs;
    p.r = h.r;
    p.stack[stack::IFF] = h.iff;
    p.stack[stack::R] = h.r;
    p.stack[stack::F] = h.f;
    p.stack[stack::A] = h.a;
    if (h.is_128) {
        // The PC is not on the stack of a 128K file: it joins the others.
        p.saved_sp = (h.sp - 6u) & 0xFFFF;
        put16(p.stack + stack::PC, h.pc);
        p.stack_count = stack::SIZE;
    } else {
        p.saved_sp = (h.sp - 4u) & 0xFFFF;
        p.stack_count = 4;
    }
    return p;
}

Report report_of(Z80Error e)
{
    switch (e.fault) {
    case Z80Fault::HeaderCut: return {Problem::SnapshotHeaderCut};
    case Z80Fault::CannotHandle: return {Problem::SnapshotCannotHandleZ80};
    case Z80Fault::Interface1: return {Problem::SnapshotInterface1};
    case Z80Fault::Samram: return {Problem::SnapshotSamram};
    case Z80Fault::MgtRom: return {Problem::SnapshotMgtRom};
    case Z80Fault::SpecialPaging: return {Problem::SnapshotSpecialPaging};
    case Z80Fault::CorruptData: return {Problem::SnapshotDataCorrupt, e.produced};
    case Z80Fault::CorruptPages: return {Problem::SnapshotPagesCorrupt};
    case Z80Fault::EndOfFile:
    case Z80Fault::None: break;
    }
    return {Problem::SnapshotEndOfFile};
}

Report report_of(SnaFault f)
{
    switch (f) {
    case SnaFault::CannotHandle:
    case SnaFault::BankMismatch: return {Problem::SnapshotCannotHandleSna};
    case SnaFault::TrDos: return {Problem::SnapshotTrDos};
    case SnaFault::EndOfFile:
    case SnaFault::None: break;
    }
    return {Problem::SnapshotEndOfFile};
}

// Ends the import with a report before anything is written. The sector
// cache is emptied, as after every refusal.
StoreResult refuse(Volume &v, const Report &r)
{
    v.ui().problem(r);
    v.forget_cache();
    return StoreResult::NotStored;
}

// The PC file from where it stands to its end, or to `limit` bytes.
std::vector<uint8_t> read_file(FILE *input, size_t limit)
{
    std::vector<uint8_t> bytes;
    uint8_t chunk[16384];
    for (size_t n; bytes.size() < limit &&
                   (n = std::fread(chunk, 1, std::min(sizeof chunk, limit - bytes.size()), input)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + n);
    return bytes;
}

// Puts the stack bytes into the image from the saved SP on: they go to
// the disk with the rest of the memory, so nothing is written after the
// entry.
void place_stack_bytes(const PlusdForm &p, uint8_t *image)
{
    for (int i = 0; i < p.stack_count; ++i) {
        const uint32_t address = p.saved_sp + static_cast<uint32_t>(i);
        image[p.is_128 ? image_offset_128(address, p.port) : image_offset_48(address)] = p.stack[i];
    }
}

} // namespace

StoreResult import_snapshot(Volume &v, const Target &target, const char *name, FILE *input, PcKind form,
                            const SnapshotImportLines &lines)
{
    const bool snap_type = form == PcKind::Sna;
    if (lines.reading)
        lines.reading();
    // Of a .SNA file no more is read than tells its length from any longer.
    const std::vector<uint8_t> file = read_file(input, snap_type ? sna::FILE_LEN_128_LONG + 1 : SIZE_MAX);
    Z80Header z80_header;
    SnaHeader sna_header;
    PlusdForm p;
    if (snap_type == 0) {
        if (Z80Error e = read_z80_header(file, z80_header))
            return refuse(v, report_of(e));
        p = from_z80(z80_header);
    } else {
        if (SnaFault f = read_sna_header(file, sna_header); f != SnaFault::None)
            return refuse(v, report_of(f));
        p = from_sna(sna_header);
    }
    if (lines.copying)
        lines.copying(p.is_128);

    NewFile made;
    std::memcpy(made.name, name, sizeof made.name);
    made.type = p.is_128 ? KIND_SNAP128 : KIND_SNAP48;
    made.fill = [&p](EntryView e) {
        set_entry_registers(e.bytes(), p.regs);
        e.bytes()[snap::R] = p.r;
        put16(e.bytes() + snap::SP, p.saved_sp);
    };
    Target into = target;
    if (target.free_entry)
        into.entry = target.free_entry;
    FileMaker out(v, made, into);
    if (out.begin())
        return StoreResult::Failed;
    // The image as the disk holds it: a 128K one begins with the port byte.
    const uint32_t image_len = p.is_128 ? SNAP128_LEN : SNAP48_LEN;
    std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[image_len]);
    if (!image) {
        const bool pages_48 = snap_type == 0 && z80_header.version > 1 && !p.is_128;
        return refuse(v, {Problem::SnapshotImportNoMemory, pages_48 ? 1u : 0u});
    }
    const uint32_t skip = p.is_128 ? 1 : 0;
    image[0] = p.port;
    const std::span<uint8_t> memory(image.get() + skip, image_len - skip);
    if (snap_type == 0) {
        if (Z80Error e = read_z80_memory(file, z80_header, memory))
            return refuse(v, report_of(e));
    } else if (SnaFault f = read_sna_memory(file, sna_header, memory); f != SnaFault::None) {
        return refuse(v, report_of(f));
    }
    // The stack bytes must lie wholly in RAM.
    if (p.saved_sp < SAVED_SP_LOW || p.saved_sp > SAVED_SP_HIGH)
        return refuse(v, {Problem::SnapshotStackCorrupt});
    place_stack_bytes(p, image.get());

    out.on_sector = [&] {
        if (lines.figure)
            lines.figure(percent_done(image_len, image_len - static_cast<uint32_t>(out.sectors()) * SECTOR_DATA));
    };
    // The last sector ends the chain.
    if (!out.put(image.get(), image_len) || out.finish())
        return StoreResult::Failed;
    if (lines.written)
        lines.written();
    return out.close();
}
