// Times the import of a 128K .Z80 file onto a disk in memory and the
// export of the 128K snapshot back to .Z80, next to snapconv converting
// the same file.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "menus/session.h"
#include "menus/menu_interaction.h"
#include "menus/snapshot_lines.h"
#include "ops/export.h"
#include "ops/snapshot_import.h"
#include "console/console.h"
#include "platform/diskette.h"
#include "console/headless_console.h"
#include "platform/memory_diskette.h"
#include "platform/pcdrive.h"

namespace {

using Clock = std::chrono::steady_clock;

// Steady clock, so a change of the system time during a run cannot distort a span. The result is
// in milliseconds with a fraction.
double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A 128K machine's memory: code-like random bytes, runs, screens of
// zeros and scattered ED bytes, as real snapshots hold.
std::vector<uint8_t> sample_banks()
{
    // The seed is fixed, so each start of the benchmark times the same 131072 bytes and figures
    // can be compared between builds.
    std::vector<uint8_t> m(8 * 16384);
    uint32_t x = 12345;
    for (size_t i = 0; i < m.size();) {
        x = x * 1103515245u + 12345u;
        // A stretch is 1 to 300 bytes long, and its kind comes from two bits: 0 gives zeros, 1 a
        // mix of ED and zero, 2 and 3 random bytes, so about half the stretches are random. The
        // inner loop tests i as well, which cuts the last stretch at the end of memory.
        unsigned kind = (x >> 16) % 4, len = 1 + (x >> 8) % 300;
        for (unsigned k = 0; k < len && i < m.size(); ++k, ++i) {
            x = x * 1103515245u + 12345u;
            uint8_t random = static_cast<uint8_t>(x >> 16);
            // ED is the byte that marks a packed run in .Z80 compression (ED ED count value), so
            // single and doubled EDs exercise the special cases of a packer.
            m[i] = kind == 0 ? 0 : kind == 1 ? static_cast<uint8_t>((x >> 20) % 2 ? 0xED : 0) : random;
        }
    }
    return m;
}

// A version 3 .Z80 of a 128K machine with its pages stored uncompressed.
std::vector<uint8_t> raw_z80(const std::vector<uint8_t> &banks)
{
    // 30 bytes of basic header, a 2-byte length and the 54 further bytes it announces make 86. The
    // PC at bytes 6-7 stays zero, which tells a reader that the longer header follows.
    std::vector<uint8_t> f(86, 0);
    f[0] = 0x12;
    f[8] = 0x00; // SP 0xFF00
    f[9] = 0xFF;
    f[10] = 0x3F;
    f[27] = f[28] = 1;
    f[29] = 1;
    f[30] = 54;
    f[32] = 0x00; // PC 0x8000
    f[33] = 0x80;
    f[34] = 4; // 128K
    f[35] = 0x10;
    for (int bank = 0; bank < 8; ++bank) {
        // A length of FFFF marks a page of 16384 bytes stored as they are. Page numbers are the
        // bank plus 3: bank 2 goes out as page 5, from bytes 32768 to 49151. The whole file is 86
        // + 8 * 16387 = 131182 bytes.
        f.insert(f.end(), {0xFF, 0xFF, static_cast<uint8_t>(3 + bank)});
        f.insert(f.end(), banks.begin() + bank * 16384, banks.begin() + (bank + 1) * 16384);
    }
    return f;
}

bool write_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first in the test so that it happens even after a short write. Its result
    // counts too, since buffered bytes may only fail to reach the disk there.
    return std::fclose(f) == 0 && ok;
}

long file_size(const std::string &path)
{
    // A file that cannot be opened gives -1, which the report prints as its size.
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return -1;
    std::fseek(f, 0, SEEK_END);
    long n = std::ftell(f);
    std::fclose(f);
    return n;
}

bool run_snapconv(const std::string &in, const std::string &out)
{
    std::string cmd = "snapconv '" + in + "' '" + out + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

} // namespace

int main()
{
    char tmpl[] = "/tmp/tarnwick-bench-XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = tmpl;
    pc_drives_reset(dir);
    DriveBay bay;
    Session session(bay);
    Volume &vol = session.vol;
    HeadlessConsole con{std::string()};
    set_console(&con);

    // The shell's own lookup decides this once; without the tool the raw file is imported and the
    // comparison is left out.
    const bool have_snapconv = std::system("command -v snapconv >/dev/null 2>&1") == 0;
    const std::string raw = dir + "/RAW.Z80", game = dir + "/GAME.Z80", out = dir + "/OUT.Z80";
    if (!write_file(raw, raw_z80(sample_banks())))
        return 1;
    // The file to import: snapconv's compressed form when it is there.
    std::string source = raw;
    if (have_snapconv && run_snapconv(raw, game))
        source = game;
    const std::string source_name = source.substr(dir.size() + 1);

    const int runs = 40;
    double import_ms = 0, export_ms = 0;
    for (int r = 0; r < runs; ++r) {
        bay.insert(0, std::make_unique<MemoryDiskette>(), false);
        // The session's volume outlives each run's disk, so what it holds from the last one is
        // dropped, outside the timed span, before the blank disk is used.
        vol.forget_cache();
        std::memset(vol.map, 0, sizeof vol.map);

        auto start = Clock::now();
        FILE *in = std::fopen(source.c_str(), "rb");
        Target target;
        // The snapshot goes into entry 1, the same entry the export below looks up.
        target.entry = target.free_entry = 1;
        const bool stored = in && import_snapshot(vol, target, "GAME      ", in, PcKind::Z80,
                                              snapshot_import_lines("C:\\\\" + std::string(source_name))) ==
                                  StoreResult::Stored;
        if (in)
            std::fclose(in);
        import_ms += ms_since(start);
        if (!stored) {
            std::fprintf(stderr, "import failed:\n%s\n", con.output().c_str());
            return 1;
        }

        start = Clock::now();
        // Dropped again inside the export's span, so the export does not profit from sectors the
        // import has just handled.
        vol.forget_cache();
        FILE *o = std::fopen(out.c_str(), "wb");
        FileEntry e;
        std::vector<uint8_t> bytes;
        // stat_file gives zero on success, hence the negation. The chain stops at the first step
        // that fails.
        const bool exported = o && !stat_file(vol, 1, e) &&
                              export_file(vol, e, export_form(PcForm::Z80), bytes, progress_figure) == ExportResult::Exported &&
                              std::fwrite(bytes.data(), 1, bytes.size(), o) == bytes.size();
        if (o)
            std::fclose(o);
        // Taken after the close, so flushing the output file is part of the export time.
        export_ms += ms_since(start);
        if (!exported) {
            std::fprintf(stderr, "export failed:\n%s\n", con.output().c_str());
            return 1;
        }
        // Emptied after each good run, so a failure message shows only the output of the run that
        // failed.
        con.clear_output();
    }

    // The figures below are means: each sum is divided by the 40 runs. The exported size is that
    // of the last run, as each run overwrites the file.
    std::printf("128K snapshot, %d runs each (memory diskette, times per run)\n", runs);
    std::printf("  input: %s, %ld bytes; exported .Z80: %ld bytes\n", source_name.c_str(), file_size(source),
                file_size(out));
    std::printf("  %-44s %8.2f ms\n", "tarnwick import .Z80 -> +D snapshot", import_ms / runs);
    std::printf("  %-44s %8.2f ms\n", "tarnwick export +D snapshot -> .Z80 v2", export_ms / runs);
    if (have_snapconv) {
        const int tool_runs = 20;
        auto start = Clock::now();
        // The tool is called before the && with ok, so all 20 runs take place even after one fails
        // and the mean keeps its divisor.
        bool ok = true;
        for (int r = 0; r < tool_runs; ++r)
            ok = run_snapconv(source, dir + "/SNAPCONV.Z80") && ok;
        double tool_ms = ms_since(start) / tool_runs;
        // The cost of starting a shell and a trivial command is shown beside the tool's time, not
        // subtracted from it.
        start = Clock::now();
        for (int r = 0; r < tool_runs; ++r)
            (void)!std::system("true");
        double spawn_ms = ms_since(start) / tool_runs;
        std::printf("  %-44s %8.2f ms%s\n", "snapconv .Z80 -> .Z80 (read and write)", tool_ms, ok ? "" : " (failed)");
        std::printf("  %-44s %8.2f ms\n", "  of which starting a process (sh -c true)", spawn_ms);
        std::printf("  snapconv's .Z80: %ld bytes\n", file_size(dir + "/SNAPCONV.Z80"));
    } else {
        std::printf("  snapconv is not installed: no comparison\n");
    }

    bay.close();
    // Unset while con still exists, so the console pointer does not outlive it.
    set_console(nullptr);
    std::string cleanup = "rm -rf '" + dir + "'";
    (void)!std::system(cleanup.c_str());
    return 0;
}
