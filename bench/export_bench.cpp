// Times menu item 2 copying a full disk of each kind of file to the PC drive.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "menus/session.h"
#include "../tests/support/topc_disk.h"
#include "core/chain.h"
#include "platform/diskette.h"
#include "console/headless_console.h"
#include "platform/pcdrive.h"
#include "platform/raw_image.h"
#include "menus/copy_to_pc.h"

namespace {

constexpr unsigned FILES = 80;
constexpr int RUNS = 7;

enum Kind { CODE_RAW, OPENTYPE_TEXT, ASTRUM, BASIC, SNAP128 };
const char *const kind_names[] = {"code, raw", "opentype, text", "code, Astrum", "BASIC listing", "128K snapshot"};
// A full disk holds FILES files of the other kinds, or this many 128K
// snapshots of 258 sectors each.
constexpr unsigned SNAPSHOTS = 6;

unsigned files_of(Kind kind) { return kind == SNAP128 ? SNAPSHOTS : FILES; }

// A 128K machine's memory: bank 0 paged, runs of zeros, text-like bytes
// and pseudo-random code, as real snapshots hold.
Bytes memory_128k(unsigned seed)
{
    Bytes m(131073);
    m[0] = 0x10;
    uint32_t x = seed;
    for (size_t i = 1; i < m.size(); ++i) {
        x = x * 1103515245u + 12345u;
        unsigned region = static_cast<unsigned>(i / 700 % 3);
        m[i] = region == 0 ? 0 : region == 1 ? static_cast<uint8_t>(' ' + i % 64) : static_cast<uint8_t>(x >> 16);
    }
    return m;
}

// A BASIC program of about `size` bytes: lines with keywords, strings and
// numbers, as a real program has them.
Bytes program_of_size(size_t size)
{
    Bytes program;
    for (unsigned n = 1; n <= 9999; ++n) {
        Bytes l = basic_line(n, {0xF1, "a=a+1.5", {0x0E, 0x81, 0x40, 0, 0, 0}, ": ", 0xFA, "a>", "100",
                                 hidden(100), 0xCB, 0xF5, "\"over\";a: ", 0xEC, "20", hidden(20), 0x0D});
        if (program.size() + l.size() > size)
            break;
        program.insert(program.end(), l.begin(), l.end());
    }
    return program;
}

// Fills the disk with files of one kind that together take nearly every
// data sector. Returns the bytes of data stored.
size_t fill_disk(MemoryDiskette &disk, Kind kind)
{
    DiskBuilder files{disk};
    if (kind == SNAP128) {
        size_t total = 0;
        for (unsigned n = 1; n <= SNAPSHOTS; ++n) {
            Bytes m = memory_128k(n);
            uint8_t *e = files.add_file(n, KIND_SNAP128, ("SNAP" + std::to_string(n)).c_str(), m);
            put16(e + 240, 0xBFF0); // saved SP: the stack bytes in bank 2
            total += m.size();
        }
        return total;
    }
    const size_t size = 1550 / FILES * SECTOR_DATA - header::SIZE;
    size_t total = 0;
    for (unsigned n = 1; n <= FILES; ++n) {
        std::string name = "FILE" + std::to_string(n);
        Bytes data(size);
        for (size_t i = 0; i < size; ++i)
            data[i] = static_cast<uint8_t>(i % 61 == 60 ? 0x0D : ' ' + (i * n) % 90);
        if (kind == OPENTYPE_TEXT) {
            files.add_opentype(n, name.c_str(), data);
        } else if (kind == BASIC) {
            data = program_of_size(size);
            files.add_basic(n, name.c_str(), data);
        } else {
            files.add_code(n, name.c_str(), data);
        }
        total += data.size();
    }
    return total;
}

// The keys that choose every file and answer each one's questions.
std::string keys_for(Kind kind)
{
    std::string k(files_of(kind), '\r');
    k += 'x';
    const char *details = kind == CODE_RAW || kind == OPENTYPE_TEXT ? "X" : kind == ASTRUM ? "21X" : "";
    for (unsigned n = 1; n <= files_of(kind); ++n)
        k += "OUT" + std::to_string(n) + ".DAT\r" + details;
    return k;
}

// Best and median time of RUNS copies of a full disk of one kind, from
// the disk in memory or from a raw .mgt image file holding the same disk.
struct Timing {
    double best, median;
    size_t bytes;
};
bool time_copies(Kind kind, bool from_file, const std::string &pc_dir, Timing &t)
{
    std::vector<double> times;
    for (int run = 0; run < RUNS; ++run) {
        pc_drives_reset(pc_dir);
        DriveBay bay;
        Session session(bay);
        auto memory = std::make_unique<MemoryDiskette>();
        t.bytes = fill_disk(*memory, kind);
        if (from_file) {
            std::string path = pc_dir + "/../" + std::filesystem::path(pc_dir).filename().string() + ".mgt";
            FILE *f = std::fopen(path.c_str(), "wb");
            if (!f || std::fwrite(memory->image().data(), 1, memory->image().size(), f) != memory->image().size()) {
                std::perror(path.c_str());
                return false;
            }
            std::fclose(f);
            std::string error;
            auto image = RawImage::open(path, RawImage::Order::Alternating, OpenFor::Writing, error);
            if (!image) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return false;
            }
            bay.insert(0, std::move(image), false);
            std::remove(path.c_str()); // the open image stays readable
        } else {
            bay.insert(0, std::move(memory), false);
        }
        HeadlessConsole con(keys_for(kind));
        set_console(&con);

        auto start = std::chrono::steady_clock::now();
        spec_to_pc(session);
        auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());

        unsigned written = 0;
        for (const auto &f : std::filesystem::directory_iterator(pc_dir)) {
            std::filesystem::remove(f.path());
            ++written;
        }
        bool finished = !con.keys_left() && written == files_of(kind);
        set_console(nullptr);
        bay.close();
        if (!finished) {
            std::fprintf(stderr, "%s: the copy did not finish\n", kind_names[kind]);
            return false;
        }
    }
    std::sort(times.begin(), times.end());
    t.best = times.front();
    t.median = times[times.size() / 2];
    return true;
}

} // namespace

int main()
{
    char tmpl[] = "/tmp/tarnwick-bench-XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return 1;
    }
    std::string pc_dir = tmpl;
    std::printf("Menu item 2: a full disk to the PC drive: %u files (1550 of 1560 data sectors),\n"
                "or %u 128K snapshots to .Z80 (1548 sectors).\n"
                "Best / median of %d runs, in ms; the disk in memory, or a raw .mgt image file.\n\n",
                FILES, SNAPSHOTS, RUNS);
    std::printf("%-16s %8s %18s %18s %10s\n", "kind", "data KB", "memory disk", ".mgt image file", "MB/s");
    int status = 0;
    Timing snapshots{};
    for (Kind kind : {CODE_RAW, OPENTYPE_TEXT, ASTRUM, BASIC, SNAP128}) {
        Timing memory, file;
        if (!time_copies(kind, false, pc_dir, memory) || !time_copies(kind, true, pc_dir, file)) {
            status = 1;
            break;
        }
        std::printf("%-16s %8.1f %8.2f / %7.2f %8.2f / %7.2f %10.1f\n", kind_names[kind], static_cast<double>(memory.bytes) / 1024.0,
                    memory.best, memory.median, file.best, file.median,
                    static_cast<double>(file.bytes) / (1024.0 * 1024.0) / (file.best / 1000.0));
        snapshots = file;
    }
    if (status == 0)
        std::printf("\nOne 128K snapshot to .Z80 from the image file: %.2f ms (best), %.2f ms (median).\n",
                    snapshots.best / SNAPSHOTS, snapshots.median / SNAPSHOTS);
    std::filesystem::remove_all(pc_dir);
    return status;
}
