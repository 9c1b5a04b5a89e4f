// The .Z80 format: its headers, its memory blocks and the run-length
// scheme, both ways.
#include "formats/z80.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "core/layout.h"

using z80::ED;

namespace {

// Where the memory begins after the headers.
size_t header_len(const Z80Header &h)
{
    if (h.version == 1)
        return z80::MAIN_LEN;
    if (h.version == 2)
        return z80::V2_LEN;
    return h.port_1ffd ? z80::V3_LEN_1FFD : z80::V3_LEN;
}

Z80Error fault(Z80Fault f) { return {f, 0}; }

// A version 2 or 3 block head: its length and page number.
Z80Error block_head(std::span<const uint8_t> file, size_t &at, unsigned &len, unsigned &page)
{
    if (file.size() - at < z80::BLOCK_HEAD)
        return fault(Z80Fault::EndOfFile);
    len = get16(file.data() + at);
    page = file[at + 2];
    at += z80::BLOCK_HEAD;
    return {};
}

// The 16384 bytes of a page. A version 3 block of length 0xFFFF holds them
// uncompressed.
Z80Error block_data(std::span<const uint8_t> file, size_t &at, uint8_t version, unsigned len, std::span<uint8_t> page)
{
    if (version == 3 && len == z80::UNCOMPRESSED_BLOCK) {
        if (file.size() - at < page.size())
            return fault(Z80Fault::EndOfFile);
        std::memcpy(page.data(), file.data() + at, page.size());
        at += page.size();
        return {};
    }
    return decompress_block(file, at, len, page);
}

// The work area compress_block needs for a block of n bytes: the
// compressed block, followed by the n bytes read.
constexpr uint32_t compress_area(uint32_t n) { return compressed_max(n) + n; }

// Takes the next `length` bytes from the source and compresses them into
// `area` (compress_area(length) bytes), ended as `end` says. Returns the
// block's length, or 0 when the source failed.
uint32_t compress_block(uint8_t *area, uint32_t length, ByteSource &source, StreamEnd end)
{
    uint8_t *raw = area + compressed_max(length);
    for (uint32_t done = 0; done < length;) {
        const size_t got = source.next(raw + done, length - done);
        if (got == 0)
            return 0;
        done += static_cast<uint32_t>(got);
    }
    return compress_bytes(raw, length, area, end);
}

} // namespace

Z80Error read_z80_header(std::span<const uint8_t> file, Z80Header &h)
{
    if (file.size() < z80::MAIN_LEN)
        return fault(Z80Fault::HeaderCut);
    const uint8_t *b = file.data();
    h = Z80Header{};
    h.a = b[z80::A];
    h.f = b[z80::F];
    h.regs.bc = get16(b + z80::BC);
    h.regs.hl = get16(b + z80::HL);
    h.pc = get16(b + z80::PC);
    h.sp = get16(b + z80::SP);
    h.regs.i = b[z80::I];
    h.r = b[z80::R];
    h.flags = b[z80::FLAGS];
    h.regs.de = get16(b + z80::DE);
    h.regs.bc_alt = get16(b + z80::BC_ALT);
    h.regs.de_alt = get16(b + z80::DE_ALT);
    h.regs.hl_alt = get16(b + z80::HL_ALT);
    h.regs.a_alt = b[z80::A_ALT];
    h.regs.f_alt = b[z80::F_ALT];
    h.regs.iy = get16(b + z80::IY);
    h.regs.ix = get16(b + z80::IX);
    h.iff1 = b[z80::IFF1];
    h.iff2 = b[z80::IFF2];
    h.im = b[z80::IM];
    if (h.pc != 0)
        return {};

    if (file.size() < z80::MAIN_LEN + 2)
        return fault(Z80Fault::HeaderCut);
    const unsigned extra = get16(b + z80::EXTRA_LEN);
    if (extra != z80::V2_EXTRA && extra != z80::V3_EXTRA && extra != z80::V3_EXTRA_1FFD)
        return fault(Z80Fault::CannotHandle);
    if (file.size() < z80::MAIN_LEN + 2 + extra)
        return fault(Z80Fault::HeaderCut);
    h.version = extra == z80::V2_EXTRA ? 2 : 3;
    h.pc = get16(b + z80::PC2);
    h.hw_mode = b[z80::HW_MODE];
    h.port = b[z80::PORT_7FFD];
    if (extra == z80::V3_EXTRA_1FFD)
        h.port_1ffd = b[z80::PORT_1FFD];
    const uint8_t mode = h.hw_mode;
    if (mode == 1 || (h.version == 2 && mode == 4) || (h.version == 3 && mode == 5))
        return fault(Z80Fault::Interface1);
    if (mode == 2)
        return fault(Z80Fault::Samram);
    if (h.version == 3 && (mode == 3 || mode == 6))
        return fault(Z80Fault::MgtRom);
    // Port 0x1FFD is the +2A/+3's alone; on other machines the byte means
    // nothing.
    if (h.port_1ffd && z80::is_plus3_mode(mode) && (*h.port_1ffd & z80::SPECIAL_PAGING))
        return fault(Z80Fault::SpecialPaging);
    h.is_128 = h.version == 2 ? mode > 2 : mode > 3;
    return {};
}

Z80Error read_z80_memory(std::span<const uint8_t> file, const Z80Header &h, std::span<uint8_t> memory)
{
    size_t at = header_len(h);
    if (file.size() < at)
        return fault(Z80Fault::HeaderCut);
    if (h.version == 1) {
        // A flags byte of 255 stands for 1 in old version 1 files.
        const uint8_t flags = h.flags == 0xFF ? 1 : h.flags;
        if (!(flags & z80::FLAG_COMPRESSED)) {
            if (file.size() - at < memory.size())
                return fault(Z80Fault::EndOfFile);
            std::memcpy(memory.data(), file.data() + at, memory.size());
            return {};
        }
        // The stream runs to the end of the file.
        const size_t rest = std::min<size_t>(file.size() - at, std::numeric_limits<uint32_t>::max());
        return decompress_block(file, at, static_cast<uint32_t>(rest), memory);
    }
    if (h.is_128) {
        for (unsigned i = 0; i < 8; ++i) {
            unsigned len, page;
            if (Z80Error e = block_head(file, at, len, page))
                return e;
            if (page != z80::FIRST_128K_PAGE + i)
                return fault(Z80Fault::CorruptPages);
            if (Z80Error e = block_data(file, at, h.version, len, memory.subspan(i * z80::PAGE_LEN, z80::PAGE_LEN)))
                return e;
        }
        return {};
    }
    // Pages 8, 4 and 5 hold 0x4000, 0x8000 and 0xC000, in any order.
    bool placed[3] = {};
    for (int i = 0; i < 3; ++i) {
        unsigned len, page;
        if (Z80Error e = block_head(file, at, len, page))
            return e;
        const int slot = page == 8 ? 0 : page == 4 ? 1 : page == 5 ? 2 : -1;
        if (slot < 0 || placed[slot])
            return fault(Z80Fault::CorruptPages);
        placed[slot] = true;
        if (Z80Error e = block_data(file, at, h.version, len, memory.subspan(slot * z80::PAGE_LEN, z80::PAGE_LEN)))
            return e;
    }
    return {};
}

WriteResult write_z80(const Z80Header &h, ByteSource &memory, ByteSink &out)
{
    uint8_t head[z80::V2_LEN] = {};
    head[z80::A] = h.a;
    head[z80::F] = h.f;
    put16(head + z80::BC, h.regs.bc);
    put16(head + z80::HL, h.regs.hl);
    put16(head + z80::PC, h.pc);
    put16(head + z80::SP, h.sp);
    head[z80::I] = h.regs.i;
    head[z80::R] = h.r;
    head[z80::FLAGS] = h.flags | z80::FLAG_COMPRESSED;
    put16(head + z80::DE, h.regs.de);
    put16(head + z80::BC_ALT, h.regs.bc_alt);
    put16(head + z80::DE_ALT, h.regs.de_alt);
    put16(head + z80::HL_ALT, h.regs.hl_alt);
    head[z80::A_ALT] = h.regs.a_alt;
    head[z80::F_ALT] = h.regs.f_alt;
    put16(head + z80::IY, h.regs.iy);
    put16(head + z80::IX, h.regs.ix);
    head[z80::IFF1] = h.iff1;
    head[z80::IFF2] = h.iff2;
    head[z80::IM] = h.im;
    // A 48K machine goes out as version 1, one block for all its memory,
    // unless its PC is 0: in version 1 that PC says a longer header
    // follows, so such a machine goes out as version 2 with its three
    // pages, as every 128K machine does with its eight.
    const bool paged = h.is_128 || h.pc == 0;
    size_t head_len = z80::MAIN_LEN;
    if (paged) {
        put16(head + z80::PC, 0);
        put16(head + z80::EXTRA_LEN, z80::V2_EXTRA);
        put16(head + z80::PC2, h.pc);
        head[z80::HW_MODE] = h.is_128 ? z80::HW_128K_V2 : z80::HW_48K;
        head[z80::PORT_7FFD] = h.is_128 ? h.port : 0;
        head_len = z80::V2_LEN;
    }
    if (!out.put(head, head_len))
        return WriteResult::SinkFailed;

    // The pages in the order the memory comes: 0x4000, 0x8000, 0xC000 for
    // 48K, banks 0 to 7 for 128K.
    static constexpr uint8_t pages_48[] = {8, 4, 5};
    const unsigned blocks = h.is_128 ? 8u : paged ? 3u : 1u;
    const uint32_t block = paged ? z80::PAGE_LEN : z80::MEMORY_48;
    std::unique_ptr<uint8_t[]> area(new (std::nothrow) uint8_t[compress_area(block)]);
    if (!area)
        return WriteResult::NoMemory;
    for (unsigned n = 0; n < blocks; ++n) {
        const uint32_t comp_len =
            compress_block(area.get(), block, memory, paged ? StreamEnd::Length : StreamEnd::Marker);
        if (comp_len == 0)
            return WriteResult::SourceFailed;
        if (paged) {
            const uint8_t page = h.is_128 ? static_cast<uint8_t>(z80::FIRST_128K_PAGE + n) : pages_48[n];
            const uint8_t block_head[z80::BLOCK_HEAD] = {static_cast<uint8_t>(comp_len),
                                                         static_cast<uint8_t>(comp_len >> 8), page};
            if (!out.put(block_head, sizeof block_head))
                return WriteResult::SinkFailed;
        }
        if (!out.put(area.get(), comp_len))
            return WriteResult::SinkFailed;
    }
    return WriteResult::Done;
}

uint32_t compress_bytes(const uint8_t *data, uint32_t length, uint8_t *out, StreamEnd end)
{
    uint32_t n = 0, i = 0;
    if (length > 0) {
        uint8_t p = data[i++]; // the pending byte: read, not yet written
        bool pending = true;
        while (i < length) {
            uint8_t b = data[i++];
            if (b != p) {
                out[n++] = p;
                p = b;
                continue;
            }
            // A run of p. Two ED bytes are a run of their own; other
            // bytes run on up to 255.
            unsigned count = 2;
            bool ended = false;
            uint8_t next = 0;
            if (p != ED) {
                while (i < length) {
                    b = data[i++];
                    if (b != p || count == 255) {
                        ended = true;
                        next = b;
                        break;
                    }
                    ++count;
                }
                // After a literal ED the next byte must not start a block
                // (ED ED would be read as one): write one p as a literal.
                if (n > 0 && out[n - 1] == ED) {
                    out[n++] = p;
                    --count;
                }
            }
            if (count > 4 || p == ED) {
                out[n++] = ED;
                out[n++] = ED;
                out[n++] = static_cast<uint8_t>(count);
                out[n++] = p;
            } else {
                for (unsigned k = 0; k < count; ++k)
                    out[n++] = p;
            }
            if (ended)
                p = next;
            else if (i < length)
                p = data[i++];
            else
                pending = false;
        }
        if (pending)
            out[n++] = p;
    }
    if (end == StreamEnd::Length)
        return n;
    const uint8_t marker[] = {0x00, ED, ED, 0x00};
    std::memcpy(out + n, marker, sizeof marker);
    return n + sizeof marker;
}

Z80Error decompress_block(std::span<const uint8_t> file, size_t &at, uint32_t block_len, std::span<uint8_t> out)
{
    const uint32_t final_len = static_cast<uint32_t>(out.size());
    // `produced` counts the bytes the data decode to; only those that fit
    // are stored. One 00 past the area may still be the start of the end
    // marker, which takes it back.
    uint32_t produced = 0;
    uint8_t last = 0;
    auto store = [&](uint8_t byte, uint32_t count) {
        for (uint32_t k = 0; k < count; ++k, ++produced)
            if (produced < final_len)
                out[produced] = byte;
        if (count > 0)
            last = byte;
    };
    // One byte of the block: false at the end of the file.
    auto next = [&](uint8_t &byte) {
        if (at >= file.size())
            return false;
        byte = file[at++];
        --block_len;
        return true;
    };
    auto corrupt = [&produced] { return Z80Error{Z80Fault::CorruptData, produced}; };
    while (block_len > 0) {
        if (produced > final_len + 1 || (produced == final_len + 1 && last != 0))
            return corrupt();
        uint8_t x, y, count, b;
        if (!next(x))
            return fault(Z80Fault::EndOfFile);
        if (x != ED || block_len == 0) {
            // A byte for itself; an ED that ends the block is one too.
            store(x, 1);
            continue;
        }
        if (!next(y))
            return fault(Z80Fault::EndOfFile);
        if (y != ED) {
            store(x, 1);
            store(y, 1);
            continue;
        }
        if (block_len == 0)
            return corrupt();
        if (!next(count))
            return fault(Z80Fault::EndOfFile);
        if (count == 0 && produced > 0 && last == 0) {
            --produced; // the end marker: its first 00 is not data
            break;
        }
        if (block_len == 0)
            return corrupt();
        if (!next(b))
            return fault(Z80Fault::EndOfFile);
        store(b, count);
    }
    if (produced != final_len)
        return corrupt();
    return {};
}
