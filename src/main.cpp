// The program's entry: the command line, the disks, the console, and the
// way out (status 0 after X, 3 when keyboard input ends, by the signal
// after SIGINT/SIGTERM/SIGHUP, 2 for a bad start); a file size limit makes
// writes fail rather than end it.
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "console/console.h"
#include "platform/disk_image.h"
#include "platform/diskette.h"
#include "console/headless_console.h"
#include "platform/pcdrive.h"
#include "platform/stop_signals.h"
#include "console/terminal_console.h"
#include "menus/session.h"
#include "menus/shell.h"

namespace {

const char DEFAULT_IMAGE[] = "tarnwick.mgt";

const char USAGE[] =
    "usage: tarnwick [-b IMAGE_B] [--pc L=DIR]... [--type DRIVER] [IMAGE_A]\n"
    "       tarnwick COMMAND ARGUMENT...   (one of the commands below, no menu)\n"
    "       tarnwick --version\n"
    "  IMAGE_A        disk in drive A: (default tarnwick.mgt, made blank when missing)\n"
    "  -b IMAGE_B     disk in drive B:\n"
    "  --pc L=DIR     PC drive L: (C to Z) is the directory DIR (C: is the current one)\n"
    "  --type DRIVER  open every disk image with this libdsk driver (e.g. raw, edsk)\n"
    "  Images: .mgt, .img (raw), .dsk, .edsk (libdsk), /dev/fd* (floppy drive).\n";

struct CommandLine {
    std::string image_a, image_b, driver;
    std::vector<std::pair<char, std::string>> pc_drives;
    bool help = false;
    bool version = false;
};

// Reads the arguments with getopt_long, as the commands' are read; false
// with a reason for anything it does not know.
bool parse(int argc, char **argv, CommandLine &cl, std::string &error)
{
    enum : int { TYPE = 256, PC, VERSION };
    static const option longs[] = {{"type", required_argument, nullptr, TYPE},
                                   {"pc", required_argument, nullptr, PC},
                                   {"help", no_argument, nullptr, 'h'},
                                   {"version", no_argument, nullptr, VERSION},
                                   {nullptr, 0, nullptr, 0}};
    auto name_of = [](int c) { return c == TYPE ? "--type" : c == PC ? "--pc" : "-b"; };
    // A value given empty is as good as none.
    auto take = [&](int c, std::string &into) {
        into = optarg;
        if (into.empty())
            error = std::string(name_of(c)) + " needs a value";
        return !into.empty();
    };
    // ':' first: a missing value is told apart from an unknown option.
    opterr = 0;
    optind = 0;
    for (int c; (c = getopt_long(argc, argv, ":hb:", longs, nullptr)) != -1;) {
        std::string form;
        switch (c) {
        case 'h': cl.help = true; break;
        case VERSION: cl.version = true; break;
        case 'b':
            if (!take(c, cl.image_b))
                return false;
            break;
        case TYPE:
            if (!take(c, cl.driver))
                return false;
            break;
        case PC:
            if (!take(c, form))
                return false;
            if (form.size() < 3 || !std::isalpha(static_cast<unsigned char>(form[0])) || form[1] != '=') {
                error = "--pc wants L=DIR, a drive letter C to Z and a directory, not '" + form + "'";
                return false;
            }
            cl.pc_drives.emplace_back(form[0], form.substr(2));
            break;
        case ':': error = std::string(name_of(optopt)) + " needs a value"; return false;
        default: {
            // optopt names a short option; a long one is the word itself.
            const std::string word = argv[optind - 1];
            error = "unknown option '" + (optopt && word.rfind("--", 0) != 0 ? std::string("-") + static_cast<char>(optopt) : word) + "'";
            return false;
        }
        }
    }
    for (int i = optind; i < argc; ++i) {
        if (!cl.image_a.empty()) {
            error = "only one image for drive A: may be given ('" + cl.image_a + "', '" + argv[i] + "')";
            return false;
        }
        cl.image_a = argv[i];
    }
    return true;
}

bool exists(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The terminal's status line: the image in each +D/DISCiPLE drive and the
// PC drive's directory; while it is wider than `width` columns, the longest
// path is cut from the left ("...") to the length of the next longest, or
// as far as needed, but not below 12 characters.
std::string status_line(const Session &s, int width)
{
    const DriveBay &bay = s.vol.bay();
    const char pc = static_cast<char>('A' + s.pc_drive);
    const std::string labels[3] = {"A: ", "  B: ", std::string("  ") + pc + ": "};
    std::string paths[3];
    for (int d = 0; d < 2; ++d)
        paths[d] = bay.disk_in(d) ? bay.disk_in(d)->name() : "no disk";
    paths[2] = pc_host_path(std::string(1, pc).append(":").c_str());
    constexpr size_t SHORTEST = 12;
    size_t lengths[3];
    size_t total = 0;
    for (int i = 0; i < 3; ++i)
        total += labels[i].size() + (lengths[i] = paths[i].size());
    while (total > static_cast<size_t>(width)) {
        size_t *longest = std::max_element(lengths, lengths + 3);
        if (*longest <= SHORTEST)
            break;
        size_t next = 0;
        for (size_t *l = lengths; l != lengths + 3; ++l)
            if (l != longest)
                next = std::max(next, *l);
        size_t excess = total - static_cast<size_t>(width);
        size_t cut = std::max({*longest > excess ? *longest - excess : 0, next, SHORTEST});
        if (cut == *longest)
            --cut;
        total -= *longest - cut;
        *longest = cut;
    }
    std::string line;
    for (int i = 0; i < 3; ++i)
        line += labels[i] + (lengths[i] < paths[i].size() ? "..." + paths[i].substr(paths[i].size() - lengths[i] + 3)
                                                          : paths[i]);
    return line;
}

int start_failure(const std::string &error)
{
    std::fprintf(stderr, "tarnwick: %s\n", error.c_str());
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // Under a file size limit (ulimit -f), a write past it fails with
    // EFBIG and is reported as any failed write, instead of ending the
    // program with a truncated file.
    std::signal(SIGXFSZ, SIG_IGN);
    // A closed standard descriptor would be taken by the first file opened
    // (an image read as keys): give it /dev/null instead.
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) == -1)
            ::open("/dev/null", O_RDWR);
    // A command for scripts runs with no menu, console or default image.
    if (argc > 1 && is_command(argv[1]))
        return run_command(argc - 1, argv + 1);
    if (argc > 1 && told_unknown_command(argv[1]))
        return 2;
    CommandLine cl;
    std::string error;
    if (!parse(argc, argv, cl, error))
        return start_failure(error + " (tarnwick --help shows the usage)");
    if (cl.help) {
        std::fputs(USAGE, stdout);
        print_commands();
        return stdout_written() ? 0 : 1;
    }
    if (cl.version) {
        std::puts("tarnwick " TARNWICK_VERSION);
        return stdout_written() ? 0 : 1;
    }

    // Everything is checked before anything is made, so that a bad start
    // leaves every file as it was.
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
        return start_failure(std::string("cannot read the current directory: ") + std::strerror(errno));
    pc_drives_reset(cwd);
    for (const auto &[letter, dir] : cl.pc_drives)
        if (!pc_add_drive(letter, dir, error))
            return start_failure("--pc " + std::string(1, letter) + "=" + dir + ": " + error);

    std::unique_ptr<Diskette> disk_b;
    if (!cl.image_b.empty() && !(disk_b = open_disk_image(cl.image_b, cl.driver, error)))
        return start_failure(error);

    bool made_blank = false;
    if (cl.image_a.empty()) {
        cl.image_a = DEFAULT_IMAGE;
        if (!exists(cl.image_a)) {
            if (!cl.driver.empty())
                return start_failure(std::string(DEFAULT_IMAGE) + " does not exist (a blank one is made only without --type)");
            if (!create_blank_image(cl.image_a, error))
                return start_failure(error);
            made_blank = true;
        }
    }
    std::unique_ptr<Diskette> disk_a;
    // A disk can be in one drive only.
    if (disk_b && same_file(cl.image_a, cl.image_b))
        error = cl.image_b + ": the same disk cannot be in drives A: and B:";
    else
        disk_a = open_disk_image(cl.image_a, cl.driver, error);
    if (!disk_a) {
        if (made_blank)
            ::unlink(cl.image_a.c_str());
        return start_failure(error);
    }
    std::string made_note;
    if (made_blank)
        made_note = std::string("tarnwick: made ") + DEFAULT_IMAGE + ", a blank 800K disk, in " + cwd + "\n";

    install_stop_signals();
    std::unique_ptr<TerminalConsole> terminal;
    std::unique_ptr<HeadlessConsole> headless;
    if (isatty(STDIN_FILENO)) {
        terminal = TerminalConsole::open(error);
        if (!terminal) {
            if (made_blank)
                ::unlink(cl.image_a.c_str());
            return start_failure(error);
        }
        set_console(terminal.get());
        // Told on the screen now, and on standard error after the
        // terminal is given back.
        if (made_blank)
            terminal->notice(std::string("Made ") + DEFAULT_IMAGE + ", a blank 800K disk.");
    } else {
        headless = std::make_unique<HeadlessConsole>(STDIN_FILENO, stdout);
        set_console(headless.get());
        std::fputs(made_note.c_str(), stderr);
        made_note.clear();
    }
    DriveBay bay;
    bay.insert(0, std::move(disk_a), false);
    bay.insert(1, std::move(disk_b), false);
    Session session(bay);
    session.driver = cl.driver;
    install_disk_change(session);
    console().set_status_source([&session](int width) { return status_line(session, width); });

    int status = 0, stop = 0;
    try {
        status = tarnwick(session);
    } catch (const KeyboardEnded &) {
        status = 3;
    } catch (const StopRequested &s) {
        stop = s.signal;
    }
    // What the menus printed comes out before any line on standard error.
    std::fflush(stdout);
    // Normally nothing is left to write: the menu made each command's
    // writes durable. After a signal or the end of input in mid-command,
    // what is left is written now, and a failure is said.
    std::string unsaved;
    bool saved = bay.flush(unsaved);
    bay.close();
    set_f2_handler(nullptr);
    if (terminal)
        terminal->end();
    std::fputs(made_note.c_str(), stderr);
    if (!saved)
        std::fprintf(stderr, "tarnwick: %s\n", unsaved.c_str());
    set_console(nullptr);
    if (stop)
        end_by_signal(stop);
    if (status == 3)
        std::fprintf(stderr, "tarnwick: keyboard input ended\n");
    return status;
}
