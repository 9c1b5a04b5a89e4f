// Fuzz target: the bytes after the first are a .Z80 file, or a .SNA file
// when bit 0 of the first byte is set. The codec decodes it whole; then
// the import operation (Snap_to_spec) puts it on a disk holding one file
// (bits 1-7 give the disk's options, see apply_options). A file the codec
// refuses, and any import refused before its first write, leaves the
// image as it was. A file imported is a snapshot in the free entry the
// target scan gave, with the decoded memory and the file's registers on
// its stack, leaves the earlier file intact, and goes out again through
// the copy to the PC as the same image.
#include <cstdint>
#include <vector>

#include "core/directory.h"
#include "keep_file.h"
#include "ops/snapshot_import.h"
#include "ops/target_scan.h"
#include "pc_copy.h"

namespace {

constexpr char NAME[] = "SNAP      ";

// The file as the codec reads it.
struct Decoded {
    bool accepted = false;
    bool is_128 = false;
    std::vector<uint8_t> memory;
    Z80Header z80;
    SnaHeader sna;
};

Decoded decode(std::span<const uint8_t> file, bool is_sna)
{
    Decoded d;
    if (is_sna) {
        if (read_sna_header(file, d.sna) != SnaFault::None)
            return d;
        d.is_128 = d.sna.is_128;
        d.memory.resize(sna_memory_len(d.is_128));
        d.accepted = read_sna_memory(file, d.sna, d.memory) == SnaFault::None;
    } else {
        if (read_z80_header(file, d.z80))
            return d;
        d.is_128 = d.z80.is_128;
        d.memory.resize(z80_memory_len(d.is_128));
        d.accepted = !read_z80_memory(file, d.z80, d.memory);
    }
    return d;
}

// The snapshot in the new entry: its type, name and image. Its stack bytes
// (six below the machine's SP; four of a 48K .SNA, whose PC is on the
// stack in its memory already) hold the file's A, F and, but from a 48K
// .SNA, PC.
void check_imported(fuzz::Disk &d, unsigned n, const Decoded &f, bool is_sna)
{
    EntryView e(d.entry(n));
    if (e.type() != (f.is_128 ? KIND_SNAP128 : KIND_SNAP48) || e.name() != NAME)
        fuzz::finding("the imported snapshot has another type or name");
    const uint32_t image_len = f.is_128 ? SNAP128_LEN : SNAP48_LEN;
    std::vector<uint8_t> image = fuzz::chain_data(d, e.first(), e.sectors());
    if (image.size() < image_len)
        fuzz::finding("the imported snapshot's chain is shorter than its image");
    image.resize(image_len);
    const uint16_t saved_sp = get16(e.bytes() + snap::SP);
    if (saved_sp < SAVED_SP_LOW || saved_sp > SAVED_SP_HIGH)
        fuzz::finding("a snapshot imported with its stack bytes outside RAM");
    if (f.is_128 && image[0] != (is_sna ? f.sna.port : f.z80.port))
        fuzz::finding("the imported 128K snapshot has another port byte");
    const uint32_t skip = f.is_128 ? 1 : 0;
    const bool pc_on_stack = is_sna && !f.is_128;
    const int stack_count = pc_on_stack ? 4 : stack::SIZE;
    std::vector<bool> on_stack(image_len);
    for (int i = 0; i < stack_count; ++i) {
        const uint32_t address = saved_sp + static_cast<uint32_t>(i);
        on_stack[f.is_128 ? image_offset_128(address, image[0]) : image_offset_48(address)] = true;
    }
    for (uint32_t i = skip; i < image_len; ++i)
        if (!on_stack[i] && image[i] != f.memory[i - skip])
            fuzz::finding("the imported snapshot has other memory at image byte " + std::to_string(i));
    auto stack_byte = [&](int i) { return fuzz::image_byte(image, f.is_128, saved_sp + static_cast<uint32_t>(i)); };
    const uint8_t a = is_sna ? f.sna.a : f.z80.a, fl = is_sna ? f.sna.f : f.z80.f;
    if (stack_byte(stack::A) != a || stack_byte(stack::F) != fl ||
        (!pc_on_stack && (stack_byte(stack::PC) | stack_byte(stack::PC + 1) << 8) != (is_sna ? f.sna.pc : f.z80.pc)))
        fuzz::finding("the imported snapshot's stack bytes lose a register");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool is_sna = data[0] & 1;
    const std::span<const uint8_t> file(data + 1, size - 1);
    const Decoded decoded = decode(file, is_sna);

    fuzz::Disk d;
    fuzz::put_keep_file(d);
    fuzz::apply_options(d, data[0]);
    const std::vector<uint8_t> before = d.mem->image();
    // The scan of the copy from the PC: the map of the files in use, and
    // the entry (no file has the name).
    Target target;
    if (target_scan(d.vol, NAME, target, {}) != ScanResult::Done || !target.free_entry) {
        fuzz::check_same(before, d, "the target scan");
        return 0;
    }
    const unsigned n = target.free_entry;
    // The input as a PC file (a copy: a memory stream takes writable bytes).
    std::vector<uint8_t> copy(file.begin(), file.end());
    const fuzz::File input = fuzz::memory_file(copy);
    const StoreResult stored = import_snapshot(d.vol, target, NAME, input.get(), is_sna ? PcKind::Sna : PcKind::Z80, {});
    const int result = stored == StoreResult::Stored ? 1 : stored == StoreResult::NotStored ? 0 : -1;

    fuzz::check_keep_file(d, before, {n});
    // A refusal comes before the first write: of a file the codec refuses
    // (or a full disk), and of one whose stack bytes cannot lie in RAM.
    if (!decoded.accepted && (result == 1 || d.ui.reports.empty()))
        fuzz::finding("a file the codec refuses was imported");
    if (!decoded.accepted || result == 0)
        fuzz::check_same(before, d, "a refused import");
    if (result != 1)
        return 0;
    check_imported(d, n, decoded, is_sna);
    // A 128K snapshot goes out as .Z80 only.
    const uint8_t snap_type = is_sna && !decoded.is_128 ? 1 : 0;
    const fuzz::PcCopy out = fuzz::copy_to_pc(d, n, {}, snap_type);
    if (out.result == ToPcResult::Copied)
        fuzz::check_exported_snapshot(d, out, snap_type);
    return 0;
}
