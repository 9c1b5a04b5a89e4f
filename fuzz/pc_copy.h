// The copy of a file to the PC through the copy operation, as the copy
// command makes it, and the check of a snapshot that went out: the PC file
// must read back through the codec as the image the disk holds, with the
// registers of the entry and of the stack bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "core/snapshot_layout.h"
#include "formats/sna.h"
#include "formats/z80.h"
#include "fuzz_support.h"
#include "ops/copy_file_to_pc.h"

namespace fuzz {

// A copy to the PC as it went: the entry as it stood, the result, and the
// PC file's bytes (none unless Copied).
struct PcCopy {
    uint8_t entry[entry::SIZE] = {};
    ToPcResult result = ToPcResult::Stop;
    std::vector<uint8_t> bytes;
};

// Copies entry n to the PC file OUT in the scratch directory, code and
// opentype in `form`, snapshots as .Z80 (snap_type 0) or, 48K ones only,
// as .SNA (1).
inline PcCopy copy_to_pc(Disk &d, unsigned n, CodeForm form, uint8_t snap_type)
{
    PcCopy c;
    const std::string path = scratch_dir() + "/OUT";
    if (d.vol.load_sector(entry_track(n), entry_sector(n)))
        return c;
    std::memcpy(c.entry, d.vol.buffer + entry_offset(n), entry::SIZE);
    const uint8_t kind = c.entry[entry::TYPE] & KIND_MASK;
    ToPc to;
    to.outfile = path;
    to.shown = "C:\\OUT";
    to.form = ExportForm{snap_type ? PcForm::Sna : kind == KIND_BASIC ? PcForm::Listing : kind == KIND_SNAP48 || kind == KIND_SNAP128 ? PcForm::Z80 : PcForm::Raw, form};
    FileEntry e;
    if (stat_file(d.vol, n, e))
        return c;
    c.result = copy_file_to_pc(d.vol, e, to, {});
    if (c.result == ToPcResult::Copied)
        c.bytes = file_bytes(path);
    std::remove(path.c_str());
    return c;
}

// The image byte of a RAM address, in an image that starts with the port
// byte when it is a 128K one.
inline uint8_t image_byte(const std::vector<uint8_t> &image, bool is_128, uint32_t address)
{
    return image[is_128 ? image_offset_128(address, image[0]) : image_offset_48(address)];
}

// Aborts unless a snapshot copied to the PC (as `snap_type`) reads back through the codec
// with the memory image along its chain, its entry's registers and SP,
// and A, F (and for .Z80 the PC) of its stack bytes.
inline void check_exported_snapshot(Disk &d, const PcCopy &c, uint8_t snap_type)
{
    const uint8_t *e = c.entry;
    const bool is_128 = (e[entry::TYPE] & KIND_MASK) == KIND_SNAP128;
    const uint32_t image_len = is_128 ? SNAP128_LEN : SNAP48_LEN;
    std::vector<uint8_t> image = chain_data(d, {e[entry::FIRST_TRACK], e[entry::FIRST_SECTOR]}, entry_sectors(e));
    if (image.size() < image_len)
        finding("a snapshot exported from a chain shorter than its image");
    image.resize(image_len);
    const uint16_t saved_sp = get16(e + snap::SP);
    auto stack_byte = [&](int i) { return image_byte(image, is_128, saved_sp + static_cast<uint32_t>(i)); };
    const std::span<const uint8_t> memory(image.data() + (is_128 ? 1 : 0), image_len - (is_128 ? 1 : 0));
    std::vector<uint8_t> back(memory.size());
    if (snap_type) {
        SnaHeader h;
        if (read_sna_header(c.bytes, h) != SnaFault::None || read_sna_memory(c.bytes, h, back) != SnaFault::None)
            finding("an exported .SNA does not read back");
        if (h.regs != entry_registers(e) || h.sp != static_cast<uint16_t>(saved_sp + 4) ||
            h.a != stack_byte(stack::A) || h.f != stack_byte(stack::F))
            finding("an exported .SNA reads back with other registers");
    } else {
        Z80Header h;
        Z80Error e80 = read_z80_header(c.bytes, h);
        if (!e80 && h.is_128 == is_128)
            e80 = read_z80_memory(c.bytes, h, back);
        if (e80 || h.is_128 != is_128)
            finding("an exported .Z80 of " + std::to_string(c.bytes.size()) + " bytes does not read back: fault " +
                    std::to_string(static_cast<int>(e80.fault)) + ", version " + std::to_string(h.version) +
                    (h.is_128 ? ", 128K" : ", 48K") + (is_128 ? " from 128K" : " from 48K"));
        if (h.regs != entry_registers(e) || h.sp != static_cast<uint16_t>(saved_sp + 6) ||
            h.a != stack_byte(stack::A) || h.f != stack_byte(stack::F) ||
            h.pc != (stack_byte(stack::PC) | stack_byte(stack::PC + 1) << 8) || (is_128 && h.port != image[0]))
            finding("an exported .Z80 reads back with other registers");
    }
    if (!std::equal(back.begin(), back.end(), memory.begin()))
        finding("an exported snapshot reads back with other memory");
}

} // namespace fuzz
