// Prints the time to import PC files through menu item 3's import onto a
// disk in memory: a 40 KB BASIC listing, side by side with zmakebas on the
// same text, and a 128K .Z80 snapshot, side by side with snapconv.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "menus/session.h"
#include "core/chain.h"
#include "menus/copy_from_pc.h"
#include "platform/diskette.h"
#include "console/headless_console.h"
#include "platform/memory_diskette.h"
#include "platform/pcdrive.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int RUNS = 20;

// A listing of about 40 KB in the forms a program has: statements with
// numbers of every kind, strings, comments, loops and jumps.
std::string listing()
{
    static const char *const bodies[] = {
        "PRINT AT 10,5;INK 2;PAPER 6;\"Score: \";score;TAB 20;\"Lives \";lives",
        "FOR i=1 TO 100 STEP 5: LET total=total+i*1.5: NEXT i",
        "IF a<=b AND c>=d OR x<>y THEN GO TO 100",
        "REM the main loop starts here, 10 PRINT is not tokenised",
        "LET x=3.14159*r*r: LET y=1E5/2.5E-3: LET z=65536+0.1",
        "GO SUB 9000: POKE 23692,255: BEEP .1,12: PAUSE 0",
        "DATA \"alpha\",\"beta\",\"gamma\",1,2,65535",
        "PLOT 0,0: DRAW 255,175: CIRCLE 128,88,50: BORDER 1",
        "INPUT \"Name? \";n$: PRINT \"Hello, \";n$;\"!\"",
        "RANDOMIZE USR 32768: CLEAR 24999: LOAD \"\" CODE",
    };
    std::string text;
    for (int n = 1; text.size() < 40 * 1024; ++n)
        text += std::to_string(n) + " " + bodies[n % 10] + "\n";
    return text;
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One import of the PC file `name` onto a blank disk with these keys; its
// time. The new entry must be of type `kind`; `length` gets bytes 212-213.
Clock::duration import_once(const char *name, const char *keys, uint8_t kind, unsigned &length)
{
    auto disk = std::make_unique<MemoryDiskette>(80, 2);
    MemoryDiskette *image = disk.get();
    DriveBay bay;
    bay.insert(0, std::move(disk), false);
    Session session(bay);
    pc_setdisk(session.pc_drive);
    HeadlessConsole con(keys);
    set_console(&con);
    ffblk match;
    pc_findfirst(name, &match);
    auto begin = Clock::now();
    int result = copy_pc_to_spec(session, match);
    auto took = Clock::now() - begin;
    set_console(nullptr);
    const uint8_t *e = image->sector_data(0, 1);
    length = get16(e + entry::LENGTH);
    if (result != 0 || e[entry::TYPE] != kind) {
        std::fprintf(stderr, "the import of %s failed:\n%s\n", name, con.output().c_str());
        std::exit(1);
    }
    return took;
}

// A version 3 .Z80 of a 128K machine, its eight pages stored uncompressed:
// stretches of zeros, of repeated bytes and of pseudo-random code.
std::vector<uint8_t> raw_128k_z80()
{
    std::vector<uint8_t> f(86, 0);
    f[8] = 0x00; f[9] = 0xFF;   // SP 0xFF00
    f[30] = 54;                 // version 3
    f[32] = 0x00; f[33] = 0x80; // PC 0x8000
    f[34] = 4;                  // a 128K Spectrum
    f[35] = 0x10;               // port 0x7FFD
    uint32_t x = 1;
    for (int page = 3; page <= 10; ++page) {
        f.insert(f.end(), {0xFF, 0xFF, static_cast<uint8_t>(page)});
        for (int i = 0; i < 16384; ++i) {
            x = x * 1103515245u + 12345u;
            int stretch = i / 512 % 4;
            f.push_back(stretch == 0 ? 0 : stretch == 1 ? static_cast<uint8_t>(page) : static_cast<uint8_t>(x >> 16));
        }
    }
    return f;
}

// The median and fastest of a set of times.
void report(const char *what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("  %-44s %8.2f ms  %8.2f ms\n", what, times[times.size() / 2], times[0]);
}

// Runs a command RUNS times; empty when it fails.
std::vector<double> time_command(const std::string &cmd)
{
    std::vector<double> times;
    for (int i = 0; i < RUNS; ++i) {
        auto begin = Clock::now();
        if (std::system(cmd.c_str()) != 0)
            return {};
        times.push_back(ms(Clock::now() - begin));
    }
    return times;
}

bool have(const char *tool)
{
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace

int main()
{
    char dir_template[] = "/tmp/tarnwick-bench-XXXXXX";
    if (!::mkdtemp(dir_template)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = dir_template;
    const std::string source = dir + "/PROG.BAS";
    const std::string text = listing();
    std::ofstream(source, std::ios::binary) << text;
    pc_drives_reset(dir);

    std::printf("Times per import onto a disk in memory, %d runs (median, fastest)\n", RUNS);
    std::vector<double> times;
    unsigned stored = 0;
    for (int i = 0; i < RUNS; ++i)
        times.push_back(ms(import_once("PROG.BAS", "PROG\r1XN", KIND_BASIC, stored)));
    std::printf("A %zu-byte BASIC listing, %u bytes once tokenised:\n", text.size(), stored);
    report("tarnwick, menu 3 import as BASIC", times);
    std::vector<double> tool;
    if (have("zmakebas"))
        tool = time_command("zmakebas -r -o '" + dir + "/out.raw' '" + source + "' >/dev/null 2>&1");
    if (tool.empty())
        std::printf("  zmakebas is not installed or failed: no comparison\n");
    else
        report("zmakebas -r, file to file (a process)", tool);

    // The snapshot: snapconv's compressed form of the raw file when it can.
    const std::string raw = dir + "/RAW.Z80", game = dir + "/GAME.Z80";
    std::vector<uint8_t> z80 = raw_128k_z80();
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char *>(z80.data()), static_cast<long>(z80.size()));
    const bool snapconv = have("snapconv");
    const char *name = snapconv && std::system(("snapconv '" + raw + "' '" + game + "' >/dev/null 2>&1").c_str()) == 0
                           ? "GAME.Z80"
                           : "RAW.Z80";
    times.clear();
    for (int i = 0; i < RUNS; ++i)
        times.push_back(ms(import_once(name, "GAME\r", KIND_SNAP128, stored)));
    std::ifstream in(dir + "/" + name, std::ios::binary | std::ios::ate);
    std::printf("A 128K .Z80 snapshot (%s, %ld bytes):\n", name, static_cast<long>(in.tellg()));
    report("tarnwick, menu 3 import as a snapshot", times);
    tool.clear();
    if (snapconv)
        tool = time_command("snapconv '" + dir + "/" + name + "' '" + dir + "/OUT.Z80' >/dev/null 2>&1");
    if (tool.empty())
        std::printf("  snapconv is not installed or failed: no comparison\n");
    else
        report("snapconv .Z80 to .Z80 (a process)", tool);
    report("  of which starting a process (sh -c true)", time_command("true"));

    std::string cleanup = "rm -rf '" + dir + "'";
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
