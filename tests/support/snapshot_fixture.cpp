// Snapshot test support: machine states, their files, and the tools.
#include "support/snapshot_fixture.h"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/chain.h"
#include "ops/snapshot_export.h"

namespace {

// Turns one known machine state into snapshot files and disk files, then reads results back for
// comparison. sample_machine supplies registers and memory, the z80, sna and plusd builders lay
// them out in their formats, and strict_z80_128 and the outside tools take files apart again. They
// share one memory layout: 48K RAM starts at address 0x4000, while 128K RAM is banks 0 to 7 in
// order. Words are stored low byte first.
void put16v(std::vector<uint8_t> &v, size_t at, unsigned x)
{
    v[at] = static_cast<uint8_t>(x);
    v[at + 1] = static_cast<uint8_t>(x >> 8);
}

// Returns what the command printed; its exit status is dropped, and a pipe that cannot be opened
// gives an empty text.
std::string run(const std::string &cmd)
{
    std::string out;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// The same size and seed give the same bytes. Memory is made of stretches of 1 to 40 bytes, some
// patterned to exercise run coding and the rest random.
std::vector<uint8_t> sample_memory(size_t n, unsigned seed)
{
    std::vector<uint8_t> m(n);
    uint32_t x = seed * 2654435761u + 12345u;
    auto rnd = [&x] {
        x = x * 1103515245u + 12345u;
        // The upper half is used because the low bits of such a generator repeat after short
        // cycles.
        return x >> 16;
    };
    size_t i = 0;
    while (i < n) {
        unsigned kind = rnd() % 8, len = 1 + rnd() % 40;
        for (unsigned k = 0; k < len && i < n; ++k, ++i) {
            switch (kind) {
            case 0: m[i] = 0; break;                                         // zero runs
            case 1: m[i] = 0xED; break;                                      // ED runs
            case 2: m[i] = (k % 2) ? 0xED : static_cast<uint8_t>(rnd()); break; // single EDs
            case 3: m[i] = k == 0 ? 0xED : 0x00; break;                     // ED then a run
            // The value is 0x41 to 0x68, so never 0xED, and lengths fall on both sides of the
            // encoder's limit of 5.
            case 4: m[i] = static_cast<uint8_t>(0x40 + len); break;         // short and long runs
            default: m[i] = static_cast<uint8_t>(rnd()); break;
            }
        }
    }
    // Page ends and starts that catch a coder out.
    for (size_t p = 16384; p <= n; p += 16384) {
        // At p = 16384 bytes 16383 to 16385 become 0xED, a run across the page boundary that a
        // coder working page by page must split. At p = n only the last byte exists.
        m[p - 1] = 0xED;
        if (p < n) {
            m[p] = 0xED;
            if (p + 1 < n)
                m[p + 1] = 0xED;
        }
    }
    return m;
}

// Maps an address of 0x4000 or above to its RAM byte. On a 128K machine with port 0x13, 0xC010
// lies in bank 3, at 3 * 16384 + 0x10 = 49168. The reference lasts until the RAM vector is resized
// or replaced.
uint8_t &ram_at(Machine &m, uint32_t address)
{
    if (!m.is_128)
        return m.ram[address - 0x4000];
    unsigned bank = address < 0x8000 ? 5 : address < 0xC000 ? 2 : (m.port & 7);
    return m.ram[bank * 16384 + (address & 0x3FFF)];
}

// Main and alternate registers differ from each other, so a builder or reader that swaps two of
// them is noticed.
Machine sample_machine(bool is_128, unsigned seed)
{
    Machine m;
    m.a = 0x12;
    m.f = 0x34;
    m.a_alt = 0x56;
    m.f_alt = 0x78;
    m.bc = 0x1122;
    m.de = 0x3344;
    m.hl = 0x5566;
    m.bc_alt = 0x7788;
    m.de_alt = 0x99AA;
    m.hl_alt = 0xBBCC;
    m.ix = 0xDDEE;
    m.iy = 0x5C3A;
    m.sp = 0xFF00;
    m.pc = static_cast<uint16_t>(0x8000 + seed);
    m.i = 0x3F;
    // Bit 7 is set because the z80 header stores it apart from the other seven bits.
    m.r = 0x85;
    m.iff = 1;
    m.border = 3;
    m.is_128 = is_128;
    // Pages in bank 3, which is neither of the banks fixed at 0x4000 and 0x8000.
    m.port = is_128 ? 0x13 : 0;
    m.ram = sample_memory(is_128 ? 8 * 16384 : 49152, seed);
    // Needs the RAM, model and port set above, since ram_at uses all three. Border 3 gives 3 * 8 |
    // 7 = 0x1F.
    ram_at(m, 0x5C48) = static_cast<uint8_t>(m.border * 8 | 0x07);
    // Holds border 4 (3 ^ 7), so a reader that looks in bank 2 instead of bank 5 gets a wrong
    // colour.
    if (is_128)
        m.ram[2 * 16384 + 0x1C48] = static_cast<uint8_t>((m.border ^ 7) * 8); // 0x9C48: not BORDCR
    return m;
}

// The six bytes just below SP, lowest address first. For the sample machine with seed 1 they are
// 05 85 34 12 01 80, ending in PC.
std::vector<uint8_t> plusd_stack_bytes(const Machine &m)
{
    return {static_cast<uint8_t>(m.iff ? 0x05 : 0), m.r, m.f, m.a, static_cast<uint8_t>(m.pc),
            static_cast<uint8_t>(m.pc >> 8)};
}

// Puts the stack bytes into a copy, so the caller's machine stays as it was. With SP 0xFF00 they
// fill 0xFEFA to 0xFEFF, in the paged bank on a 128K machine.
std::vector<uint8_t> plusd_image(const Machine &m)
{
    Machine copy = m;
    std::vector<uint8_t> s = plusd_stack_bytes(m);
    for (int k = 0; k < 6; ++k)
        ram_at(copy, static_cast<uint16_t>(m.sp - 6 + k)) = s[k];
    if (!m.is_128)
        return copy.ram;
    // The 128K image begins with the port byte, which moves every bank one byte on: 131073 bytes
    // in all.
    std::vector<uint8_t> image{m.port};
    image.insert(image.end(), copy.ram.begin(), copy.ram.end());
    return image;
}

// Run coding as in z80 files: five bytes 0x41 become ED ED 05 41, while four stay as they are.
std::vector<uint8_t> test_encode(const uint8_t *data, size_t n)
{
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < n) {
        uint8_t b = data[i];
        size_t run = 1;
        // The count must fit in one byte, so 300 equal bytes become runs of 255 and 45.
        while (i + run < n && data[i + run] == b && run < 255)
            ++run;
        // Even two EDs are coded, as ED ED 02 ED, because written plainly they would read as the
        // start of a run.
        if (b == 0xED && run >= 2) {
            out.insert(out.end(), {0xED, 0xED, static_cast<uint8_t>(run), 0xED});
            i += run;
        } else if (b == 0xED) {
            // The byte after a single ED is written plainly: ED and six zeros become ED 00 ED ED
            // 05 00. A run placed directly after the ED would be read one byte too early.
            out.push_back(0xED);
            if (++i < n)
                out.push_back(data[i++]); // never the start of a block
        } else if (run >= 5) {
            out.insert(out.end(), {0xED, 0xED, static_cast<uint8_t>(run), b});
            i += run;
        } else {
            out.push_back(b);
            ++i;
        }
    }
    return out;
}

namespace {

// A `pc` of 0 tells readers that an additional header follows with the real one. `flags_extra` is
// merged into byte 12.
std::vector<uint8_t> z80_main_header(const Machine &m, uint16_t pc, uint8_t flags_extra)
{
    std::vector<uint8_t> h(30);
    h[0] = m.a;
    h[1] = m.f;
    put16v(h, 2, m.bc);
    put16v(h, 4, m.hl);
    put16v(h, 6, pc);
    put16v(h, 8, m.sp);
    h[10] = m.i;
    h[11] = m.r & 0x7F;
    // R 0x85 and border 3 give 1 | 6 = 7, or 0x27 with the compression flag.
    h[12] = static_cast<uint8_t>((m.r >> 7) | m.border << 1 | flags_extra);
    put16v(h, 13, m.de);
    put16v(h, 15, m.bc_alt);
    put16v(h, 17, m.de_alt);
    put16v(h, 19, m.hl_alt);
    h[21] = m.a_alt;
    h[22] = m.f_alt;
    put16v(h, 23, m.iy);
    put16v(h, 25, m.ix);
    h[27] = h[28] = m.iff;
    h[29] = m.im();
    return h;
}

} // namespace

// Memory is coded as one stream, so runs may cross page boundaries here. The mark 00 ED ED 00 ends
// it; the encoder itself never writes a count of 0.
std::vector<uint8_t> z80_v1(const Machine &m, bool compressed)
{
    std::vector<uint8_t> f = z80_main_header(m, m.pc, compressed ? 0x20 : 0);
    if (compressed) {
        std::vector<uint8_t> c = test_encode(m.ram.data(), m.ram.size());
        f.insert(f.end(), c.begin(), c.end());
        f.insert(f.end(), {0x00, 0xED, 0xED, 0x00});
    } else {
        f.insert(f.end(), m.ram.begin(), m.ram.end());
    }
    return f;
}

// Version 2 has 23 additional bytes and any other version 54, so the blocks start at 55 or 86.
// `order` sets the pages of a 48K machine; a 128K one ignores it.
std::vector<uint8_t> z80_v23(const Machine &m, int version, std::vector<int> order, bool raw, bool marked)
{
    std::vector<uint8_t> f = z80_main_header(m, 0, 0);
    int extra = version == 2 ? 23 : 54;
    f.resize(30 + 2 + extra);
    put16v(f, 30, extra);
    put16v(f, 32, m.pc);
    // The number for a 128K machine depends on the version: 3 in version 2, 4 in version 3.
    f[34] = m.is_128 ? (version == 2 ? 3 : 4) : 0;
    f[35] = m.port;
    auto block = [&f, raw, marked](int page, const uint8_t *data) {
        std::vector<uint8_t> c = raw ? std::vector<uint8_t>(data, data + 16384) : test_encode(data, 16384);
        // The end mark is added before the length is taken, so the block's length includes its
        // four bytes.
        if (marked && !raw)
            c.insert(c.end(), {0x00, 0xED, 0xED, 0x00});
        size_t at = f.size();
        f.resize(at + 3);
        // Length 0xFFFF means 16384 uncompressed bytes follow.
        put16v(f, at, raw ? 0xFFFF : static_cast<unsigned>(c.size()));
        f[at + 2] = static_cast<uint8_t>(page);
        f.insert(f.end(), c.begin(), c.end());
    };
    if (m.is_128) {
        // Banks 0 to 7 are stored as pages 3 to 10.
        for (int bank = 0; bank < 8; ++bank)
            block(3 + bank, m.ram.data() + bank * 16384);
    } else {
        for (int page : order) {
            // Pages 8, 4 and 5 hold the memory from 0x4000, 0x8000 and 0xC000. Any other number
            // gets the data of page 8.
            size_t at = page == 8 ? 0 : page == 4 ? 16384 : page == 5 ? 32768 : 0;
            block(page, m.ram.data() + at);
        }
    }
    return f;
}

// The page order is empty, so `m` must be a 128K machine for the file to hold memory blocks.
std::vector<uint8_t> z80_v3_1ffd(const Machine &m, uint8_t mode, uint8_t port_1ffd, bool raw)
{
    std::vector<uint8_t> f = z80_v23(m, 3, {}, raw);
    f[30] = 55;
    f[34] = mode;
    // Offset 86 is the end of the 54 additional bytes; the new byte becomes the 55th and moves the
    // blocks on by one.
    f.insert(f.begin() + 86, port_1ffd);
    return f;
}

namespace {

std::vector<uint8_t> sna_header(const Machine &m, uint16_t sp)
{
    std::vector<uint8_t> h(27);
    h[0] = m.i;
    put16v(h, 1, m.hl_alt);
    put16v(h, 3, m.de_alt);
    put16v(h, 5, m.bc_alt);
    h[7] = m.f_alt;
    h[8] = m.a_alt;
    put16v(h, 9, m.hl);
    put16v(h, 11, m.de);
    put16v(h, 13, m.bc);
    put16v(h, 15, m.iy);
    put16v(h, 17, m.ix);
    h[19] = m.iff ? 0x04 : 0;
    h[20] = m.r;
    h[21] = m.f;
    h[22] = m.a;
    put16v(h, 23, sp);
    h[25] = m.im();
    h[26] = m.border;
    return h;
}

} // namespace

// The 48K form has no field for PC, so it is pushed on the stack of a copy and SP is stored 2
// lower. With SP 0xFF00 the bytes at 0xFEFE and 0xFEFF are overwritten.
std::vector<uint8_t> sna_file(const Machine &m)
{
    std::vector<uint8_t> h = sna_header(m, static_cast<uint16_t>(m.sp - 2));
    Machine copy = m;
    ram_at(copy, static_cast<uint16_t>(m.sp - 2)) = static_cast<uint8_t>(m.pc);
    ram_at(copy, static_cast<uint16_t>(m.sp - 1)) = static_cast<uint8_t>(m.pc >> 8);
    h.insert(h.end(), copy.ram.begin(), copy.ram.end());
    return h;
}

// Banks 5, 2 and the paged one come first, then PC, port and `trdos`, then the rest in rising
// order. That makes 131103 bytes, or 147487 when the paged bank is 5 or 2 and so takes two places.
std::vector<uint8_t> sna_128_file(const Machine &m, uint8_t trdos, int duplicate)
{
    std::vector<uint8_t> f = sna_header(m, m.sp);
    const int paged = m.port & 7;
    auto bank = [&f, &m](int n) {
        f.insert(f.end(), m.ram.begin() + n * 16384, m.ram.begin() + (n + 1) * 16384);
    };
    bank(5);
    bank(2);
    // Filling the second copy with one byte value shows which copy a reader used; a negative
    // `duplicate` writes the bank's real data again.
    if ((paged == 5 || paged == 2) && duplicate >= 0)
        f.insert(f.end(), 16384, static_cast<uint8_t>(duplicate));
    else
        bank(paged);
    f.insert(f.end(), {static_cast<uint8_t>(m.pc), static_cast<uint8_t>(m.pc >> 8), m.port, trdos});
    for (int n = 0; n < 8; ++n)
        if (n != 5 && n != 2 && n != paged)
            bank(n);
    return f;
}

// An `n` beyond the file's end lengthens it with zeros.
std::vector<uint8_t> cut(std::vector<uint8_t> file, size_t n)
{
    file.resize(n);
    return file;
}

// Offset of block `k`, counted from 0, found by stepping over the lengths before it; those blocks
// must be complete. In a well-formed file the number of blocks gives the file's end.
size_t z80_block_at(const std::vector<uint8_t> &f, int k)
{
    size_t at = 30 + 2 + (f[30] | f[31] << 8);
    for (int i = 0; i < k; ++i) {
        unsigned len = f[at] | f[at + 1] << 8;
        at += 3 + (len == 0xFFFF ? 16384 : len);
    }
    return at;
}

// Decodes a file of exactly eight blocks into banks 0 to 7. An empty text means success; otherwise
// it names the first fault and `memory` may be partly filled.
std::string strict_z80_128(const std::vector<uint8_t> &f, std::vector<uint8_t> &memory)
{
    memory.assign(8 * 16384, 0);
    if (f.size() < 32 || (f[6] | f[7]) != 0)
        return "no additional header";
    const size_t extra = f[30] | f[31] << 8;
    if (extra != 23 && extra != 54 && extra != 55)
        return "additional length " + std::to_string(extra);
    size_t at = 32 + extra;
    if (f.size() < at)
        return "additional header cut";
    bool seen[8] = {};
    for (int k = 0; k < 8; ++k) {
        if (f.size() - at < 3)
            return "block " + std::to_string(k) + ": file ends in its head";
        const size_t len = f[at] | f[at + 1] << 8;
        const int page = f[at + 2];
        at += 3;
        // Eight blocks, each with a different page from 3 to 10, leave no bank unfilled.
        if (page < 3 || page > 10 || seen[page - 3])
            return "block " + std::to_string(k) + ": page " + std::to_string(page);
        seen[page - 3] = true;
        if (f.size() - at < (len == 0xFFFF ? 16384 : len))
            return "block " + std::to_string(k) + ": file ends in its data";
        uint8_t *out = memory.data() + (page - 3) * 16384;
        if (len == 0xFFFF && extra != 23) {
            std::memcpy(out, f.data() + at, 16384);
            at += 16384;
            continue;
        }
        size_t n = 0;
        for (size_t i = at, end = at + len; i < end;) {
            if (f[i] == 0xED && i + 1 < end && f[i + 1] == 0xED) {
                // An end mark inside a block is refused here: from its first ED only the three
                // bytes ED ED 00 are left.
                if (end - i < 4)
                    return "block " + std::to_string(k) + ": run cut by the block's end";
                if (f[i + 2] == 0)
                    return "block " + std::to_string(k) + ": run of 0";
                // Counting goes on past 16384 without storing, so the message gives the full
                // decoded size and the next bank is not overwritten.
                for (unsigned c = 0; c < f[i + 2]; ++c, ++n)
                    if (n < 16384)
                        out[n] = f[i + 3];
                i += 4;
            } else {
                if (n < 16384)
                    out[n] = f[i];
                ++n;
                ++i;
            }
        }
        if (n != 16384)
            return "block " + std::to_string(k) + ": " + std::to_string(n) + " bytes";
        at += len;
    }
    if (at != f.size())
        return std::to_string(f.size() - at) + " bytes after the last block";
    return "";
}

// Puts the file on the lowest free sectors and returns its entry in place. The disk needs enough
// free sectors for the data.
uint8_t *put_disk_file(MemoryDiskette &disk, unsigned entry_no, uint8_t type, const char *name,
                       const std::vector<uint8_t> &data)
{
    const Geometry g;
    uint8_t used[MAP_BYTES] = {};
    for (unsigned n = 1; n <= g.dir_size * 20u; ++n) {
        uint8_t *e = disk.sector_data(entry_track(n), entry_sector(n)) + entry_offset(n);
        // Erased entries hold no sectors. An entry about to be replaced still counts, so the new
        // file does not reuse its sectors.
        if (e[0] != 0)
            for (int k = 0; k < MAP_BYTES; ++k)
                used[k] |= e[entry::MAP + k];
    }
    // Rounds up: 510 bytes take one sector, 511 take two, and an empty file still gets one.
    size_t count = data.empty() ? 1 : (data.size() + 509) / 510;
    std::vector<std::pair<uint8_t, uint8_t>> chain;
    for (int b = 0; b < MAP_BITS && chain.size() < count; ++b) {
        if (used[b / 8] & (1 << (b % 8)))
            continue;
        // Map bit 0 is sector 1 of the first track after the directory; bit 13 is sector 4 of the
        // next track. Tracks past the first side are numbered from 128.
        int linear = b / 10 + g.dir_size;
        uint8_t t = static_cast<uint8_t>(linear < g.tracks ? linear : linear - g.tracks + 128);
        chain.push_back({t, static_cast<uint8_t>(b % 10 + 1)});
    }
    uint8_t *e = disk.sector_data(entry_track(entry_no), entry_sector(entry_no)) + entry_offset(entry_no);
    std::memset(e, 0, entry::AREA);
    e[0] = type;
    std::memset(e + 1, ' ', 10);
    std::memcpy(e + 1, name, std::min<size_t>(10, std::strlen(name)));
    set_entry_sectors(e, static_cast<unsigned>(chain.size()));
    e[13] = chain[0].first;
    e[14] = chain[0].second;
    for (size_t k = 0; k < chain.size(); ++k) {
        uint8_t *sec = disk.sector_data(chain[k].first, chain[k].second);
        // Clearing first leaves zeros after the data and the link 0, 0 in the last sector.
        std::memset(sec, 0, 512);
        size_t from = k * 510;
        if (from < data.size())
            std::memcpy(sec, data.data() + from, std::min<size_t>(510, data.size() - from));
        if (k + 1 < chain.size()) {
            sec[510] = chain[k + 1].first;
            sec[511] = chain[k + 1].second;
        }
        set_sec(g, e + entry::MAP, chain[k].first, chain[k].second, 1);
    }
    return e;
}

// The registers go in after put_disk_file, which clears the entry. PC, A and F are not among them:
// they are only in the stack bytes of the image.
uint8_t *put_plusd_snapshot(MemoryDiskette &disk, unsigned entry_no, const Machine &m)
{
    uint8_t *e = put_disk_file(disk, entry_no, m.is_128 ? 9 : 5, "GAME", plusd_image(m));
    auto p16 = [e](int at, unsigned v) { put16(e + at, v); };
    p16(220, m.iy);
    p16(222, m.ix);
    p16(224, m.de_alt);
    p16(226, m.bc_alt);
    p16(228, m.hl_alt);
    e[230] = m.f_alt;
    e[231] = m.a_alt;
    p16(232, m.de);
    p16(234, m.bc);
    p16(236, m.hl);
    e[238] = m.r;
    e[239] = m.i;
    // Points at the lowest of the six bytes plusd_image stored, 0xFEFA for the sample machine.
    p16(240, static_cast<uint16_t>(m.sp - 6));
    return e;
}

// Returns whole sectors, padding included, so the size is a multiple of 510. The entry's count
// also ends a chain that loops.
std::vector<uint8_t> read_disk_file(MemoryDiskette &disk, const uint8_t *entry)
{
    std::vector<uint8_t> data;
    uint8_t t = entry[13], s = entry[14];
    for (unsigned k = 0; k < entry_sectors(entry) && !(t == 0 && s == 0); ++k) {
        const uint8_t *sec = disk.sector_data(t, s);
        data.insert(data.end(), sec, sec + 510);
        t = sec[510];
        s = sec[511];
    }
    return data;
}

// Follows the links to one byte of the file: offset 1000 is byte 490 of the second sector. The
// offset must lie within the chain. In a 128K image offset 0 is the port byte.
uint8_t *image_byte(MemoryDiskette &disk, const uint8_t *entry, uint32_t offset)
{
    uint8_t t = entry[13], s = entry[14];
    for (uint32_t k = 0; k < offset / 510; ++k) {
        const uint8_t *sec = disk.sector_data(t, s);
        t = sec[510];
        s = sec[511];
    }
    return disk.sector_data(t, s) + offset % 510;
}

// Replaces the volume's map with the union of the maps of the entries in use. Entries changed
// afterwards need another call.
void build_disk_FAT(MemoryDiskette &disk, Volume &v)
{
    std::memset(v.map, 0, sizeof v.map);
    for (unsigned n = 1; n <= v.geo.entries(); ++n) {
        const uint8_t *e = disk.sector_data(entry_track(n), entry_sector(n)) + entry_offset(n);
        if (e[0] != 0)
            for (int k = 0; k < MAP_BYTES; ++k)
                v.map[k] |= e[entry::MAP + k];
    }
}

bool tool_available(const char *name)
{
    std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Each line is split at its first colon, so a value may contain more of them. `path` goes to the
// shell in single quotes and must not contain one.
std::map<std::string, std::string> snapdump(const std::string &path)
{
    std::map<std::string, std::string> fields;
    std::string text = run("snapdump '" + path + "' 2>&1");
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string key = line.substr(0, colon), value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ')
            value.erase(value.begin());
        // emplace keeps the first value when a key appears again.
        fields.emplace(key, value);
    }
    return fields;
}

// `path` should be absolute, because the shell enters `dir` before the tool opens it. Page files
// already in `dir` are picked up as well.
std::map<int, std::vector<uint8_t>> snapdump_pages(const std::string &path, const std::string &dir)
{
    std::string cmd = "mkdir -p '" + dir + "' && cd '" + dir + "' && snapdump -m '" + path + "' >/dev/null 2>&1";
    (void)!std::system(cmd.c_str());
    std::map<int, std::vector<uint8_t>> pages;
    DIR *d = opendir(dir.c_str());
    if (!d)
        return pages;
    while (dirent *ent = readdir(d)) {
        std::string name = ent->d_name;
        size_t at = name.find("_ram_page_");
        // The text found is 10 characters long, and atoi stops at the first character that is no
        // digit: "a_ram_page_5.bin" gives page 5.
        if (at != std::string::npos)
            pages[std::atoi(name.c_str() + at + 10)] = read_file(dir + "/" + name);
    }
    closedir(d);
    return pages;
}

// `options` is not quoted, so it can carry several arguments.
bool snapconv(const std::string &in, const std::string &out, const std::string &options)
{
    std::string cmd = "snapconv " + options + " '" + in + "' '" + out + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

std::string hex16(unsigned v)
{
    char b[8];
    std::snprintf(b, sizeof b, "0x%04X", v & 0xFFFF);
    return b;
}

std::string hex8(unsigned v)
{
    char b[8];
    std::snprintf(b, sizeof b, "0x%02X", v & 0xFF);
    return b;
}

// Returns 1 when exported, 0 when there is no form for it or it was refused, SNAPSHOT_WRITE_FAILED
// when `out` did not take the data, and -1 when the disk could not be read. `out` stays open for
// the caller.
int export_snapshot(Volume &v, unsigned n, FILE *out, uint8_t snap_type, const std::function<void(unsigned)> &figure)
{
    class FileSink : public ByteSink {
    public:
        explicit FileSink(FILE *f) : file(f) {}
        // A short write counts as failure.
        bool put(const uint8_t *data, size_t k) override { return std::fwrite(data, 1, k, file) == k; }

    private:
        FILE *file;
    } sink(out);
    FileEntry e;
    if (stat_file(v, n, e))
        return -1;
    switch (snapshot_to_pc(v, e, snap_type != 0, sink, figure)) {
    case ExportResult::Exported: return 1;
    case ExportResult::NoForm:
    case ExportResult::Refused: return 0;
    case ExportResult::SinkFailed: return SNAPSHOT_WRITE_FAILED;
    case ExportResult::ReadFailed: break;
    }
    return -1;
}
