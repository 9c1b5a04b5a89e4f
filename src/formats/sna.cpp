// The .SNA format, both ways.
#include "formats/sna.h"

#include <algorithm>
#include <cstring>

#include "core/layout.h"

namespace {

// Bank 5 or 2 paged at 0xC000: the first 48K holds that bank twice.
bool paged_twice(uint8_t port)
{
    // The low three bits of the port value pick the bank at 0xC000, so 0x15 gives bank 5 and 0x10
    // gives bank 0.
    const unsigned bank = port & 7u;
    return bank == 5 || bank == 2;
}

} // namespace

SnaFault read_sna_header(std::span<const uint8_t> file, SnaHeader &h)
{
    // The length alone decides the machine: 131103 or 147487 bytes is a 128K file.
    const bool is_128 = file.size() == sna::FILE_LEN_128 || file.size() == sna::FILE_LEN_128_LONG;
    if (file.size() > sna::FILE_LEN && !is_128)
        return SnaFault::CannotHandle;
    // Only the header's 27 bytes are required here; a 48K file cut short in its memory passes and
    // is caught by read_sna_memory.
    if (file.size() < sna::HEADER_LEN)
        return SnaFault::EndOfFile;
    const uint8_t *b = file.data();
    // Clears what an earlier read left in h, so a 48K file comes back with pc, port and trdos at
    // zero. The two refusals above leave h as it was.
    h = SnaHeader{};
    h.regs.i = b[sna::I];
    h.regs.hl_alt = get16(b + sna::HL_ALT);
    h.regs.de_alt = get16(b + sna::DE_ALT);
    h.regs.bc_alt = get16(b + sna::BC_ALT);
    h.regs.f_alt = b[sna::F_ALT];
    h.regs.a_alt = b[sna::A_ALT];
    h.regs.hl = get16(b + sna::HL);
    h.regs.de = get16(b + sna::DE);
    h.regs.bc = get16(b + sna::BC);
    h.regs.iy = get16(b + sna::IY);
    h.regs.ix = get16(b + sna::IX);
    h.iff = b[sna::IFF];
    h.r = b[sna::R];
    h.f = b[sna::F];
    h.a = b[sna::A];
    h.sp = get16(b + sna::SP);
    h.im = b[sna::IM];
    h.border = b[sna::BORDER];
    if (!is_128)
        return SnaFault::None;
    h.is_128 = true;
    h.pc = get16(b + sna::PC_128);
    h.port = b[sna::PORT_7FFD];
    h.trdos = b[sna::TRDOS];
    // Port 0x10 pages bank 0 and needs 131103 bytes, port 0x15 pages bank 5 and needs 147487. By
    // this point h is filled in, even when a fault is returned.
    if (paged_twice(h.port) != (file.size() == sna::FILE_LEN_128_LONG))
        return SnaFault::BankMismatch;
    if (h.trdos != 0)
        return SnaFault::TrDos;
    return SnaFault::None;
}

SnaFault read_sna_memory(std::span<const uint8_t> file, const SnaHeader &h, std::span<uint8_t> memory)
{
    if (!h.is_128) {
        if (file.size() < sna::FILE_LEN)
            return SnaFault::EndOfFile;
        // The size of memory is not checked, so the caller must provide sna_memory_len(h.is_128)
        // bytes.
        std::memcpy(memory.data(), file.data() + sna::HEADER_LEN, sna::MEMORY_LEN);
        return SnaFault::None;
    }
    if (file.size() < (paged_twice(h.port) ? sna::FILE_LEN_128_LONG : sna::FILE_LEN_128))
        return SnaFault::EndOfFile;
    // The first 48K: banks 5, 2 and the paged one, whose second copy (when
    // it is 5 or 2) is passed over. Then the banks not yet read.
    const unsigned paged = h.port & 7u;
    const unsigned first[3] = {5, 2, paged};
    bool taken[8] = {};
    const uint8_t *from = file.data() + sna::HEADER_LEN;
    // With bank 0 paged this places 5, 2 and 0, leaving 1, 3, 4, 6 and 7 for the loop below; with
    // bank 5 paged the third copy is dropped and six banks remain.
    for (unsigned bank : first) {
        if (!taken[bank])
            std::memcpy(memory.data() + bank * sna::BANK_LEN, from, sna::BANK_LEN);
        taken[bank] = true;
        from += sna::BANK_LEN;
    }
    // Steps over the PC, port and TR-DOS bytes that follow the first 48K.
    from = file.data() + sna::BANKS_128;
    for (unsigned bank = 0; bank < 8; ++bank) {
        if (taken[bank])
            continue;
        std::memcpy(memory.data() + bank * sna::BANK_LEN, from, sna::BANK_LEN);
        from += sna::BANK_LEN;
    }
    return SnaFault::None;
}

WriteResult write_sna(const SnaHeader &h, ByteSource &memory, ByteSink &out)
{
    uint8_t head[sna::HEADER_LEN] = {};
    head[sna::I] = h.regs.i;
    put16(head + sna::HL_ALT, h.regs.hl_alt);
    put16(head + sna::DE_ALT, h.regs.de_alt);
    put16(head + sna::BC_ALT, h.regs.bc_alt);
    head[sna::F_ALT] = h.regs.f_alt;
    head[sna::A_ALT] = h.regs.a_alt;
    put16(head + sna::HL, h.regs.hl);
    put16(head + sna::DE, h.regs.de);
    put16(head + sna::BC, h.regs.bc);
    put16(head + sna::IY, h.regs.iy);
    put16(head + sna::IX, h.regs.ix);
    head[sna::IFF] = h.iff;
    head[sna::R] = h.r;
    head[sna::F] = h.f;
    head[sna::A] = h.a;
    // The PC is not written from h.pc: it must already lie on the stack in the memory, where sp
    // points.
    put16(head + sna::SP, h.sp);
    head[sna::IM] = h.im;
    head[sna::BORDER] = h.border;
    if (!out.put(head, sizeof head))
        return WriteResult::SinkFailed;
    uint8_t piece[1024];
    for (uint32_t left = sna::MEMORY_LEN; left > 0;) {
        // Capping the request at what is left keeps the source from being read past 49152 bytes
        // and left from wrapping below zero.
        const size_t got = memory.next(piece, std::min<size_t>(sizeof piece, left));
        if (got == 0)
            return WriteResult::SourceFailed;
        if (!out.put(piece, got))
            return WriteResult::SinkFailed;
        left -= static_cast<uint32_t>(got);
    }
    return WriteResult::Done;
}
