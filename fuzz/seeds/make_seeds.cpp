// Writes starting inputs for the fuzz targets into fuzz/seeds/<target>/:
// small snapshots of every form, BASIC texts, a disk holding one file of
// each kind and an erased one, and image files (the hostile .dsk fixtures,
// small sound .dsk/.edsk files, the disk as a raw image). Built and run by
// fuzz/build.sh.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "disk/disk.h"
#include "console/console.h"
#include "platform/diskette.h"
#include "console/headless_console.h"
#include "platform/memory_diskette.h"
#include "platform/pcdrive.h"
#include "platform/dsk_bytes.h"
#include "snapshot/snapshot_fixture.h"
#include "archive/archive_format.h"

namespace {

std::string out_dir;

void seed(const std::string &target, const std::string &name, uint8_t first, const std::vector<uint8_t> &bytes)
{
    std::string dir = out_dir + "/" + target;
    std::string cmd = "mkdir -p '" + dir + "'";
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

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_seeds OUT_DIR SOURCE_TOP\n");
        return 2;
    }
    out_dir = argv[1];
    const std::string top = argv[2];
    reset_disk_state();

    Machine m48 = quiet_machine(false), m128 = quiet_machine(true);
    seed("snapshot_import", "v1", 0, z80_v1(m48, true));
    seed("snapshot_import", "v1_raw", 0, z80_v1(m48, false));
    seed("snapshot_import", "v2_48", 0, z80_v23(m48, 2, {8, 4, 5}));
    seed("snapshot_import", "v3_48", 0, z80_v23(m48, 3));
    seed("snapshot_import", "v2_128", 0, z80_v23(m128, 2));
    seed("snapshot_import", "v3_128_raw", 0, z80_v23(m128, 3, {}, true));
    seed("snapshot_import", "sna", 1, sna_file(m48));

    seed("basic_import", "corpus_any_case", 0, read_file(top + "/tests/fixtures/frompc/corpus_any_case.bas"));
    seed("basic_import", "corpus_case", 1, read_file(top + "/tests/fixtures/frompc/corpus_case_sensitive.bas"));
    seed("basic_import", "roundtrip", 0, read_file(top + "/tests/fixtures/topc/roundtrip.txt"));
    seed("basic_import", "small", 0,
         text("10 DEF FN a(x,y)=x*y: PRINT FN a(2,3.5E-3)\r\n20 REM ^41 \"x\r\n30 LET a$=\"^7F\": GO TO 10\n"));

    MemoryDiskette disk(80, 2);
    std::vector<uint8_t> basic = {0, 10, 5, 0, 0xF5, '1', 0x0E, 0, 0, 1, 0, 0, 0x0D};
    std::vector<uint8_t> head = {0, static_cast<uint8_t>(basic.size()), 0, 0xCB, 0x5C,
                                 static_cast<uint8_t>(basic.size()), 0, 10, 0};
    head.insert(head.end(), basic.begin(), basic.end());
    uint8_t *e = put_disk_file(disk, 1, 1, "PROG", head);
    std::memcpy(e + entry::HEADER, head.data(), header::SIZE);
    std::vector<uint8_t> code = {3, 100, 0, 0, 0x80, 0, 0, 0, 0};
    code.resize(109, 0xED);
    e = put_disk_file(disk, 2, 4, "CODE", code);
    std::memcpy(e + entry::HEADER, code.data(), header::SIZE);
    e = put_disk_file(disk, 3, 10, "OPEN", std::vector<uint8_t>(1500, 'A'));
    set_opentype_length(e, 1500);
    put_plusd_snapshot(disk, 4, m48);
    e = put_disk_file(disk, 5, 4, "GONE", code);
    std::memcpy(e + entry::HEADER, code.data(), header::SIZE);
    e[entry::TYPE] = 0;
    // The disk as the target reads it: track codes in order, up to the
    // last sector in use.
    std::vector<uint8_t> bytes;
    for (int code_index = 0; code_index < 160; ++code_index) {
        uint8_t t = static_cast<uint8_t>(code_index < 80 ? code_index : SIDE_BIT | (code_index - 80));
        for (int s = 1; s <= 10; ++s) {
            const uint8_t *d = disk.sector_data(t, s);
            bytes.insert(bytes.end(), d, d + 512);
        }
    }
    while (!bytes.empty() && bytes.back() == 0)
        bytes.pop_back();
    seed("disk_image", "files", 0, bytes);
    seed("disk_image", "files_sna", 1, bytes);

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
    seed("image_file", "mgt_files", 2, bytes);

    // An archive of the disk's files but the snapshot, packed by the
    // program, and one record whose block is compressed.
    HeadlessConsole con(std::string(1000, '\r'));
    set_console(&con);
    pc_drives_reset(out_dir);
    auto owned = std::make_unique<MemoryDiskette>(disk);
    insert_disk(0, std::move(owned), false);
    std::vector<file_info> files(3);
    for (unsigned n = 1; n <= 3; ++n) {
        files[n - 1].filenumber = static_cast<uint16_t>(n);
        std::memcpy(files[n - 1].filename, disk.sector_data(0, 1) + entry_offset(n) + entry::NAME, 10);
    }
    if (pack_file("packed.tmp", files.data(), 0, 3, 0) != 0)
        return 1;
    std::vector<uint8_t> packed = read_file(out_dir + "/packed.tmp");
    if (packed.empty() || packed[0] != PLAIN)
        return 1;
    seed("archive", "packed", 0, packed);
    std::remove((out_dir + "/packed.tmp").c_str());

    // The compressed block: read backwards from its top, a control byte
    // (how many bytes follow, at most 127) before each run of literal
    // bytes, which fill the sector image from its last byte down.
    std::vector<uint8_t> image(512);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 3);
    std::vector<uint8_t> backwards;
    for (int top = 511; top >= 0;) {
        int n = std::min(top + 1, 127);
        backwards.push_back(static_cast<uint8_t>(n));
        for (int k = 0; k < n; ++k)
            backwards.push_back(image[top - k]);
        top -= n;
    }
    std::vector<uint8_t> blk(backwards.rbegin(), backwards.rend());
    const unsigned HL = static_cast<unsigned>(blk.size() - 1), DE = 511, BC = 512;
    for (unsigned v : {HL, DE, BC}) {
        blk.push_back(static_cast<uint8_t>(v));
        blk.push_back(static_cast<uint8_t>(v >> 8));
    }
    std::vector<uint8_t> arc = {COMPRESSED, KIND_OPENTYPE, 'C', 'O', 'M', 'P', ' ', ' ', ' ', ' ', ' ', ' ', 0, 1};
    std::vector<uint8_t> area(46, 0);
    area[2] = 0xFE; // opentype length 510
    area[3] = 0x01;
    arc.insert(arc.end(), area.begin(), area.end());
    arc.push_back(static_cast<uint8_t>(blk.size()));
    arc.push_back(static_cast<uint8_t>(blk.size() >> 8));
    arc.insert(arc.end(), {1, 0, 1});
    arc.insert(arc.end(), blk.begin(), blk.end());
    arc.insert(arc.end(), {0, 0, 0});
    seed("archive", "compressed", 0, arc);
    set_console(nullptr);
    return 0;
}
