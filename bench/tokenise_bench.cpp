// Prints the time to import a 40 KB BASIC listing as a tokenised program
// onto a disk in memory, side by side with zmakebas on the same text.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "disk/disk.h"
#include "frompc/frompc.h"
#include "platform/diskette.h"
#include "platform/headless_console.h"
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

// One import of PROG.BAS as BASIC onto a blank disk; its time. The
// program's length goes to `stored`.
Clock::duration tokenise_once(unsigned &stored)
{
    auto disk = std::make_unique<MemoryDiskette>(80, 2);
    MemoryDiskette *image = disk.get();
    insert_disk(0, std::move(disk), false);
    reset_disk_state();
    pc_setdisk(MS_drive);
    HeadlessConsole con("PROG\r1XN");
    set_console(&con);
    ffblk match;
    pc_findfirst("PROG.BAS", &match);
    auto begin = Clock::now();
    int result = copy_pc_to_spec(match);
    auto took = Clock::now() - begin;
    set_console(nullptr);
    const uint8_t *e = image->sector_data(0, 1);
    stored = get16(e + entry::LENGTH);
    if (result != 0 || e[entry::TYPE] != KIND_BASIC) {
        std::fprintf(stderr, "the import failed\n");
        std::exit(1);
    }
    return took;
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

    std::vector<double> ours;
    unsigned stored = 0;
    for (int i = 0; i < RUNS; ++i)
        ours.push_back(ms(tokenise_once(stored)));

    std::vector<double> theirs;
    const bool have_zmakebas = std::system("command -v zmakebas >/dev/null 2>&1") == 0;
    const std::string cmd = "zmakebas -r -o '" + dir + "/out.raw' '" + source + "'";
    for (int i = 0; have_zmakebas && i < RUNS; ++i) {
        auto begin = Clock::now();
        if (std::system(cmd.c_str()) != 0)
            break;
        theirs.push_back(ms(Clock::now() - begin));
    }

    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    std::printf("Tokenising a %zu-byte BASIC listing into %u bytes of program (%d runs, median / fastest):\n",
                text.size(), stored, RUNS);
    std::printf("  tarnwick import onto a disk in memory  %8.2f ms  %8.2f ms\n", ours[RUNS / 2], ours[0]);
    if (theirs.size() == static_cast<size_t>(RUNS))
        std::printf("  zmakebas -r (a process, file to file)  %8.2f ms  %8.2f ms\n", theirs[RUNS / 2], theirs[0]);
    else
        std::printf("  zmakebas: not installed or failed\n");
    std::string cleanup = "rm -rf '" + dir + "'";
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
