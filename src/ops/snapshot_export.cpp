// Snapshot export: the register bytes found in the image, the header made
// of them and the entry, the memory streamed off the disk into the codec.
#include "ops/snapshot_export.h"

#include <algorithm>
#include <cstring>

#include "core/chain_walk.h"
#include "core/snapshot_layout.h"
#include "formats/sna.h"
#include "formats/z80.h"

namespace {

// What the image holds for the header: the six stack bytes and the border.
struct RegisterBytes {
    uint8_t stack[stack::SIZE] = {};
    uint8_t colour = 0;
};

} // namespace

ExportResult snapshot_to_pc(Volume &v, const FileEntry &file, bool snap_type, ByteSink &sink,
                            const std::function<void(unsigned)> &figure)
{
    const uint8_t *e = file.bytes.data();
    const bool is_128 = (e[entry::TYPE] & KIND_MASK) == KIND_SNAP128;
    const uint32_t file_length = is_128 ? SNAP128_LEN : SNAP48_LEN;
    const uint32_t saved_sp = get16(e + snap::SP);
    const SectorAddr first{e[entry::FIRST_TRACK], e[entry::FIRST_SECTOR]};
    const unsigned sectors = entry_sectors(e);
    auto show = [&figure](unsigned percent) {
        if (figure)
            figure(percent);
    };

    if (v.load_sector(first.track, first.sector))
        return ExportResult::ReadFailed;
    const uint8_t port = is_128 ? v.buffer[0] : 0;
    const uint32_t col_point = is_128 ? image_offset_128(BORDCR, port) : image_offset_48(BORDCR);

    // Where the six stack bytes lie in the image. Stack bytes that run
    // over the end of bank 5 or bank 2 continue in the next bank of the
    // address space. A saved SP whose bytes are not all in RAM leaves no
    // register data to find.
    if (saved_sp < SAVED_SP_LOW || saved_sp > SAVED_SP_HIGH) {
        v.ui().problem({Problem::SnapshotRegistersLost});
        return ExportResult::Refused;
    }
    uint32_t wanted[stack::SIZE];
    uint32_t furthest = col_point;
    for (int i = 0; i < stack::SIZE; ++i) {
        wanted[i] = is_128 ? image_offset_128(saved_sp + i, port) : image_offset_48(saved_sp + i);
        furthest = std::max(furthest, wanted[i]);
    }
    // The figure covers both passes: the bytes this scan reads count too.
    const uint32_t extra_bytes = (furthest + SECTOR_DATA - 1) / SECTOR_DATA * SECTOR_DATA;
    const uint32_t tot_length = file_length + extra_bytes;

    // Pre-scan: the header comes first in the PC file, but the border and
    // A, F, R, PC and the interrupt state lie in the image.
    RegisterBytes found;
    bool colour_taken = false;
    int stack_taken = 0;
    ChainWalk walk(v, first, sectors, nullptr, MapRule::Ignored, false);
    for (uint32_t d = 0; !colour_taken || stack_taken < stack::SIZE; ++d) {
        if (!walk.next()) {
            if (walk.end() == ChainEnd::Missing) {
                v.ui().problem({Problem::SnapshotChainEnded});
                return ExportResult::ReadFailed;
            }
            if (walk.end() == ChainEnd::ReadFailed)
                return ExportResult::ReadFailed;
            break; // the sector count is spent
        }
        show(static_cast<unsigned>((d + 1) * 51000u / tot_length));
        if (col_point / SECTOR_DATA == d) {
            found.colour = (v.buffer[col_point % SECTOR_DATA] / 8) & 7;
            colour_taken = true;
        }
        for (int i = 0; i < stack::SIZE; ++i) {
            if (wanted[i] / SECTOR_DATA == d) {
                found.stack[i] = v.buffer[wanted[i] % SECTOR_DATA];
                ++stack_taken;
            }
        }
    }
    if (stack_taken < stack::SIZE) {
        v.ui().problem({Problem::SnapshotRegistersLost});
        return ExportResult::Refused;
    }

    const SnapshotRegisters regs = entry_registers(e);
    const uint8_t im = interrupt_mode(regs.i);
    v.forget_cache();
    // A 128K image's port byte goes into the header.
    EntrySource memory(v, file, is_128 ? 1 : 0, is_128 ? file_length - 1 : file_length, tot_length);
    memory.on_progress() = show;
    if (!memory.open())
        return ExportResult::ReadFailed;
    WriteResult written;
    if (snap_type) {
        SnaHeader h;
        h.regs = regs;
        h.iff = found.stack[stack::IFF];
        h.r = found.stack[stack::R];
        h.f = found.stack[stack::F];
        h.a = found.stack[stack::A];
        h.sp = static_cast<uint16_t>(saved_sp + 4); // the PC stays on the stack
        h.im = im;
        h.border = found.colour;
        written = write_sna(h, memory, sink);
    } else {
        Z80Header h;
        h.regs = regs;
        h.a = found.stack[stack::A];
        h.f = found.stack[stack::F];
        h.pc = get16(found.stack + stack::PC);
        h.sp = static_cast<uint16_t>(saved_sp + 6);
        h.r = found.stack[stack::R];
        h.flags = static_cast<uint8_t>((h.r & 0x80 ? z80::FLAG_R7 : 0) + found.colour * 2);
        h.iff1 = h.iff2 = found.stack[stack::IFF] & stack::IFF_ENABLED ? 0xFF : 0;
        h.im = im;
        h.is_128 = is_128;
        h.port = port;
        written = write_z80(h, memory, sink);
    }
    switch (written) {
    case WriteResult::Done: return ExportResult::Exported;
    case WriteResult::SourceFailed: return ExportResult::ReadFailed;
    case WriteResult::SinkFailed: return ExportResult::SinkFailed;
    case WriteResult::NoMemory: v.ui().problem({Problem::SnapshotExportNoMemory, is_128 ? 128u : 48u}); return ExportResult::Refused;
    }
    return ExportResult::ReadFailed;
}
