// Writes starting inputs for the fuzz targets into fuzz/seeds/<target>/:
// small snapshots of every form, BASIC texts, disks holding one file of
// each kind and an erased one, archives (packed by the pack operation, and
// one with a compressed block), tapes, and image files (the hostile .dsk
// fixtures, small sound .dsk/.edsk files, a disk as a raw image). Built and
// run by fuzz/build.sh.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/tape.h"
#include "fuzz_support.h"
#include "ops/pack.h"
#include "platform/dsk_bytes.h"
#include "support/snapshot_fixture.h"

namespace {

std::string out_dir;

void seed(const std::string &target, const std::string &name, uint8_t first, const std::vector<uint8_t> &bytes)
{
    const std::string dir = out_dir + "/" + target;
    const std::string cmd = "mkdir -p '" + dir + "'";
    if (std::system(cmd.c_str()) != 0)
        std::exit(1);
    std::ofstream f(dir + "/" + name, std::ios::binary);
    f.put(static_cast<char>(first));
    f.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A machine whose memory is mostly zeros, so that its files stay small,
// with a few runs and ED bytes for the run-length code.
Machine quiet_machine(bool is_128)
{
    Machine m = sample_machine(is_128, 7);
    std::fill(m.ram.begin(), m.ram.end(), 0);
    for (size_t i = 0; i < m.ram.size(); i += 4099) {
        m.ram[i] = 0xED;
        m.ram[i + 1] = static_cast<uint8_t>(i);
        std::memset(m.ram.data() + i + 2, 0x55, 9);
    }
    m.sp = 0x8000;
    return m;
}

// A file's bytes as a command prints them (gzip -dc for a packed one).
std::vector<uint8_t> output_of(const std::string &command)
{
    std::vector<uint8_t> out;
    if (FILE *p = popen(command.c_str(), "r")) {
        uint8_t chunk[65536];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, p)) > 0;)
            out.insert(out.end(), chunk, chunk + n);
        if (pclose(p) != 0)
            out.clear();
    }
    return out;
}

std::vector<uint8_t> text(const char *t) { return std::vector<uint8_t>(t, t + std::strlen(t)); }

std::vector<uint8_t> read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The disk as the disk image target reads it: track codes in order, up to
// the last sector that is not all zeros.
std::vector<uint8_t> disk_bytes(MemoryDiskette &disk)
{
    std::vector<uint8_t> bytes;
    for (int code_index = 0; code_index < 160; ++code_index) {
        const uint8_t t = static_cast<uint8_t>(code_index < 80 ? code_index : SIDE_BIT | (code_index - 80));
        for (int s = 1; s <= 10; ++s) {
            const uint8_t *d = disk.sector_data(t, s);
            bytes.insert(bytes.end(), d, d + SECTOR_BYTES);
        }
    }
    while (!bytes.empty() && bytes.back() == 0)
        bytes.pop_back();
    return bytes;
}

// A file of type 1 to 4 whose entry holds the copy of its header.
void put_headed_file(MemoryDiskette &disk, unsigned n, uint8_t type, const char *name, const std::vector<uint8_t> &data)
{
    uint8_t *e = put_disk_file(disk, n, type, name, data);
    std::memcpy(e + entry::HEADER, data.data(), header::SIZE);
}

// The compressed block: read backwards from its top, a control byte (how
// many bytes follow, at most 127) before each run of literal bytes, which
// fill the sector image from its last byte down; then the trailer.
std::vector<uint8_t> compressed_archive()
{
    std::vector<uint8_t> image(512);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 3);
    std::vector<uint8_t> backwards;
    for (int top = 511; top >= 0;) {
        const int n = std::min(top + 1, 127);
        backwards.push_back(static_cast<uint8_t>(n));
        for (int k = 0; k < n; ++k)
            backwards.push_back(image[static_cast<size_t>(top - k)]);
        top -= n;
    }
    std::vector<uint8_t> blk(backwards.rbegin(), backwards.rend());
    const unsigned HL = static_cast<unsigned>(blk.size() - 1), DE = 511, BC = 512;
    for (unsigned v : {HL, DE, BC}) {
        blk.push_back(static_cast<uint8_t>(v));
        blk.push_back(static_cast<uint8_t>(v >> 8));
    }
    std::vector<uint8_t> arc = {COMPRESSED, KIND_OPENTYPE, 'C', 'O', 'M', 'P', ' ', ' ', ' ', ' ', ' ', ' ', 0, 1};
    std::vector<uint8_t> area(entry::AREA_LEN, 0);
    area[entry::LENGTH - entry::AREA] = 0xFE; // opentype length 510
    area[entry::LENGTH - entry::AREA + 1] = 0x01;
    arc.insert(arc.end(), area.begin(), area.end());
    arc.push_back(static_cast<uint8_t>(blk.size()));
    arc.push_back(static_cast<uint8_t>(blk.size() >> 8));
    arc.insert(arc.end(), {1, 0, 1});
    arc.insert(arc.end(), blk.begin(), blk.end());
    arc.insert(arc.end(), {0, 0, ARCHIVE_END});
    return arc;
}

// A .TAP's blocks as a .TZX of standard speed data blocks.
std::vector<uint8_t> tzx_of(const std::vector<uint8_t> &tap)
{
    std::vector<uint8_t> tzx = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};
    for (size_t at = 0; at + 2 <= tap.size();) {
        const size_t len = get16(tap.data() + at);
        tzx.insert(tzx.end(), {0x10, 0xE8, 0x03}); // a pause of 1000 ms after it
        tzx.insert(tzx.end(), tap.begin() + static_cast<long>(at), tap.begin() + static_cast<long>(at + 2 + len));
        at += 2 + len;
    }
    return tzx;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_seeds OUT_DIR SOURCE_TOP\n");
        return 2;
    }
    out_dir = argv[1];
    const std::string top = argv[2];

    const Machine m48 = quiet_machine(false), m128 = quiet_machine(true);
    seed("snapshot_import", "v1", 0, z80_v1(m48, true));
    seed("snapshot_import", "v1_raw", 0, z80_v1(m48, false));
    seed("snapshot_import", "v2_48", 0, z80_v23(m48, 2, {8, 4, 5}));
    seed("snapshot_import", "v3_48", 0, z80_v23(m48, 3));
    seed("snapshot_import", "v2_128", 0, z80_v23(m128, 2));
    seed("snapshot_import", "v3_128_raw", 0, z80_v23(m128, 3, {}, true));
    seed("snapshot_import", "sna", 1, sna_file(m48));
    seed("snapshot_import", "v3_55_plus3", 0, z80_v3_1ffd(m128, 7, 0x04));
    seed("snapshot_import", "sna_128", 1, sna_128_file(m128));

    seed("basic_import", "corpus_any_case", 0, read_file(top + "/tests/fixtures/frompc/corpus_any_case.bas"));
    seed("basic_import", "corpus_case", 1, read_file(top + "/tests/fixtures/frompc/corpus_case_sensitive.bas"));
    seed("basic_import", "roundtrip", 0, read_file(top + "/tests/fixtures/topc/roundtrip.txt"));
    seed("basic_import", "small", 0,
         text("10 DEF FN a(x,y)=x*y: PRINT FN a(2,3.5E-3)\r\n20 REM ^41 \"x\r\n30 LET a$=\"^7F\": GO TO 10\n"));

    // One file of each kind the copies and checks tell apart, and an
    // erased one.
    fuzz::Disk d;
    MemoryDiskette &disk = *d.mem;
    const std::vector<uint8_t> basic = {0, 10, 9, 0, 0xF5, '1', 0x0E, 0, 0, 1, 0, 0, 0x0D};
    std::vector<uint8_t> prog = {KIND_BASIC - 1, static_cast<uint8_t>(basic.size()), 0, 0xCB, 0x5C,
                                 static_cast<uint8_t>(basic.size()), 0, 10, 0};
    prog.insert(prog.end(), basic.begin(), basic.end());
    put_headed_file(disk, 1, KIND_BASIC, "PROG", prog);
    std::vector<uint8_t> code = {KIND_CODE - 1, 100, 0, 0, 0x80, 0, 0, 0, 0};
    code.resize(header::SIZE + 100, 0xED);
    put_headed_file(disk, 2, KIND_CODE, "CODE", code);
    uint8_t *e = put_disk_file(disk, 3, KIND_OPENTYPE, "OPEN", std::vector<uint8_t>(1500, 'A'));
    set_opentype_length(e, 1500);
    put_plusd_snapshot(disk, 4, m48);
    put_headed_file(disk, 5, KIND_CODE, "GONE", code);
    disk.sector_data(entry_track(5), entry_sector(5))[entry_offset(5) + entry::TYPE] = 0;
    const std::vector<uint8_t> files = disk_bytes(disk);
    seed("disk_image", "files", 0, files);
    seed("disk_image", "files_sna", 1, files);
    {
        MemoryDiskette alone(80, 2);
        put_plusd_snapshot(alone, 1, m128);
        seed("disk_image", "snapshot_128", 0, disk_bytes(alone));
    }

    // The first byte of an image file seed names its kind (0 .dsk, 1 .edsk,
    // 2 .mgt).
    for (const char *name : {"dsk_endless_write", "dsk_heap_overflow", "dsk_segv"}) {
        std::vector<uint8_t> hostile = output_of("gzip -dc '" + top + "/tests/fixtures/hostile-dsk/" + name + ".dsk.gz'");
        if (hostile.empty())
            return 1;
        seed("image_file", name, 0, hostile);
    }
    seed("image_file", "edsk_1x1", 1, dsk_image_bytes(1, 1, true));
    seed("image_file", "dsk_2x2", 0, dsk_image_bytes(2, 2, false, 0));
    seed("image_file", "mgt_files", 2, files);

    // An archive of the disk's files but the snapshot, packed by the pack
    // operation, and one whose record has a compressed block.
    if (pack_file(d.vol, PcArchive{out_dir + "/packed.tmp", "packed.tmp"}, {1, 2, 3}, PLAIN, true, {}) != PackResult::Done)
        return 1;
    const std::vector<uint8_t> packed = read_file(out_dir + "/packed.tmp");
    std::remove((out_dir + "/packed.tmp").c_str());
    if (packed.empty() || packed[0] != PLAIN)
        return 1;
    seed("archive", "packed", 0, packed);
    seed("archive", "compressed", 0, compressed_archive());

    // The BASIC and code files on tape, and the same blocks in a .TZX.
    std::vector<DiskFile> tape_files(2);
    tape_files[0].type = KIND_BASIC;
    std::memcpy(tape_files[0].name.data(), "PROG      ", entry::NAME_LEN);
    tape_files[0].data = prog;
    tape_files[1].type = KIND_CODE;
    std::memcpy(tape_files[1].name.data(), "CODE      ", entry::NAME_LEN);
    tape_files[1].data = code;
    const TapWritten tap = write_tap(tape_files);
    if (!tap.refused.empty())
        return 1;
    seed("tape", "files_tap", 0, tap.bytes);
    seed("tape", "files_tzx", 1, tzx_of(tap.bytes));
    return 0;
}
