// Command lines, opening images, +D name patterns and type words for the commands.
#include "cli/common.h"

#include <fnmatch.h>
#include <getopt.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/cli.h"
#include "core/layout.h"
#include "formats/names.h"
#include "ops/drive_geometry.h"
#include "platform/disk_image.h"
#include "platform/pc_source.h"
#include "formats/harmless_text.h"

// An option that was not given and one given without a value both yield "", so a caller that must
// tell them apart asks has() first.
std::string CommandLine::value(const std::string &key) const
{
    auto it = options.find(key);
    return it == options.end() ? std::string() : it->second;
}

// Builds getopt's two tables from specs, then files each option under its key; the values are not
// checked here. An option given twice keeps its last value. False means that the complaint has
// been printed already.
bool read_command_line(int argc, char **argv, const std::vector<OptionSpec> &specs, CommandLine &cl)
{
    cl.command = argv[0];
    // Option values: a letter for the options that have one, past 255 for
    // the others; 'h' is --help.
    constexpr int LONG_ONLY = 256;
    std::vector<option> longs;
    std::string shorts = ":hv"; // ':' first: a missing value is told apart
    for (size_t i = 0; i < specs.size(); ++i) {
        const OptionSpec &s = specs[i];
        // A letter fits below 256, so the numbers from 256 up cannot clash with one: the third
        // spec, if it has no letter, gets 258. The matching loop below repeats this sum and must
        // stay the same.
        int val = s.letter ? s.letter : LONG_ONLY + static_cast<int>(i);
        // The null flag makes getopt_long return val, so the long and the short form of an option
        // arrive as the same number.
        longs.push_back({s.name, s.takes_value ? required_argument : no_argument, nullptr, val});
        if (s.letter) {
            shorts += s.letter;
            if (s.takes_value)
                shorts += ':';
        }
    }
    longs.push_back({"help", no_argument, nullptr, 'h'});
    longs.push_back({"verbose", no_argument, nullptr, 'v'});
    // getopt_long finds the end of the table by this all-zero entry.
    longs.push_back({nullptr, 0, nullptr, 0});

    // optind 0, not 1: getopt then starts afresh, nothing kept of a
    // reading before (the middle of a group of letters, the permutation).
    opterr = 0;
    optind = 0;
    for (int c; (c = getopt_long(argc, argv, shorts.c_str(), longs.data(), nullptr)) != -1;) {
        if (c == 'h') {
            // Reading goes on after --help, so a bad option later on the line still makes the
            // whole reading fail.
            cl.help = true;
            continue;
        }
        if (c == 'v') {
            cl.verbose = true;
            continue;
        }
        if (c == '?' || c == ':') {
            // optopt names a short option; a long one is the word itself.
            const char *word = argv[optind - 1];
            std::string shown = word;
            // A bad letter may stand inside a group such as -xq, so it is shown alone as "-q". A
            // word starting with "--" is kept and then cut at '=': "--colour=red" is shown as
            // "--colour".
            if (optopt && shown.rfind("--", 0) != 0)
                shown = std::string("-") + static_cast<char>(optopt);
            shown = shown.substr(0, shown.find('='));
            std::fprintf(stderr, "tarnwick: %s: %s '%s' (tarnwick %s --help)\n", cl.command.c_str(),
                         c == '?' ? "unknown option" : "a value is needed after", shown.c_str(), cl.command.c_str());
            return false;
        }
        for (size_t i = 0; i < specs.size(); ++i) {
            const OptionSpec &s = specs[i];
            if (c == (s.letter ? s.letter : LONG_ONLY + static_cast<int>(i)))
                cl.options[s.key] = s.takes_value ? optarg : "";
        }
    }
    // getopt_long by default moves the operands behind the options, so from optind on only
    // operands are left, in the order they were typed.
    cl.operands.assign(argv + optind, argv + argc);
    return true;
}

// Returns the exit status so that a command can end with `return usage_error(...)`; helpers that
// answer with a bool ignore it and return false.
int usage_error(const CommandLine &cl, const std::string &text)
{
    std::fprintf(stderr, "tarnwick: %s: %s (tarnwick %s --help)\n", cl.command.c_str(), text.c_str(),
                 cl.command.c_str());
    return EXIT_USAGE;
}

// Takes decimal, or hexadecimal after 0x, within lo to hi inclusive: "0x1F" is 31, while "010" is
// 10, as a leading zero does not mean octal. On failure value is left untouched.
bool parse_number(const std::string &text, unsigned long lo, unsigned long hi, unsigned long &value)
{
    // A bare "0x" is too short to count as hexadecimal; it is read as decimal, stops at the 'x'
    // and is refused below.
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char *digits = text.c_str() + (hex ? 2 : 0);
    // strtoul would take blanks, a sign and an empty string.
    if (!*digits || !std::isxdigit(static_cast<unsigned char>(*digits)) ||
        (!hex && !std::isdigit(static_cast<unsigned char>(*digits))))
        return false;
    char *end;
    // strtoul leaves errno alone when it succeeds, so an old ERANGE would otherwise refuse a good
    // number.
    errno = 0;
    unsigned long n = std::strtoul(digits, &end, hex ? 16 : 10);
    // A character left over, as in "12k", refuses the whole text. ERANGE is needed beside the
    // range test because an overflow returns ULONG_MAX, which a large hi would let through.
    if (*end || errno == ERANGE || n < lo || n > hi)
        return false;
    value = n;
    return true;
}

FILE *open_archive_input(const std::string &path)
{
    long long size;
    bool regular;
    FILE *in = open_pc_input(path.c_str(), size, regular);
    if (!in)
        std::fprintf(stderr, "tarnwick: %s: %s\n", path.c_str(), regular ? std::strerror(errno) : "not a regular file");
    return in;
}

// Without --dir-tracks the value already in options stands. The upper limit of 79 also makes the
// narrowing to uint8_t lossless.
bool read_image_options(const CommandLine &cl, ImageOptions &options)
{
    options.driver = cl.value("driver");
    if (cl.has("dir-tracks")) {
        unsigned long n;
        if (!parse_number(cl.value("dir-tracks"), 1, 79, n)) {
            usage_error(cl, "--dir-tracks wants a number of tracks from 1 to 79, not '" + cl.value("dir-tracks") + "'");
            return false;
        }
        options.dir_tracks = static_cast<uint8_t>(n);
    }
    return true;
}

// The empty line is tested first, so the later tests can assume at least one operand. Each failing
// branch prints its question and reaches the false at the end.
bool operands_are(const CommandLine &cl, Operands want)
{
    if (cl.operands.empty())
        usage_error(cl, "which image?");
    else if (want == Operands::OneImage && cl.operands.size() != 1)
        usage_error(cl, "one image only");
    else if (want == Operands::ImageAndFiles && cl.operands.size() < 2)
        usage_error(cl, "which files?");
    else
        return true;
    return false;
}

// Each null return comes after a message on standard error, so a caller only has to choose its
// exit status.
std::unique_ptr<OpenImage> OpenImage::open(const std::string &path, const ImageOptions &options, bool force)
{
    std::string error;
    auto disk = open_disk_image(path, options.driver, options.purpose, error);
    if (!disk) {
        std::fprintf(stderr, "tarnwick: %s\n", error.c_str());
        return nullptr;
    }
    // Taken now because disk is moved into the bay below and must not be used after that, while
    // the message about too many data tracks still needs both figures.
    const unsigned cylinders = disk->cylinders(), heads = disk->heads();
    std::unique_ptr<OpenImage> image(new OpenImage(path, force));
    image->bay.insert(0, std::move(disk), false);
    // Set before the geometry is taken, since the directory's size decides how many data tracks
    // are left for a file's map to name.
    image->volume.geo.dir_size = options.dir_tracks;
    if (!take_disk_geometry(image->volume)) {
        std::fprintf(stderr,
                     "tarnwick: %s: %u tracks on %u sides with %u directory tracks leave more data tracks "
                     "than a file's map can name\n",
                     path.c_str(), cylinders, heads, options.dir_tracks);
        return nullptr;
    }
    image->asker.set_image(path);
    // No other program writes to the disk until the command ends (an
    // image file is locked, shared by readers alone).
    image->volume.hold_directory();
    return image;
}

// An MS-DOS disk can be recognised only once it is open, so it is opened first and dropped again
// on refusal. The result is null in both failures, each already reported.
std::unique_ptr<OpenImage> OpenImage::open_plusd(const std::string &path, const ImageOptions &options, bool force)
{
    auto image = open(path, options, force);
    if (image && image->refuse_msdos())
        image.reset();
    return image;
}

bool OpenImage::refuse_msdos()
{
    if (!volume.msdos_disk_test())
        return false;
    asker.say("an MS-DOS disk, not a +D/DISCiPLE disk");
    return true;
}

bool OpenImage::save()
{
    std::string error;
    if (bay.flush(error))
        return true;
    // The reason names the image already.
    std::fprintf(stderr, "tarnwick: %s\n", error.c_str());
    return false;
}

// The name field need not end in a NUL, so the length is bounded by NAME_LEN. Only spaces at the
// end go: " a b      " becomes " a b", and a name of nothing but spaces becomes "".
std::string trimmed_name(const char *ten)
{
    std::string name(ten, strnlen(ten, entry::NAME_LEN));
    size_t end = name.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

// The flags are sized from the member list, not from the parameter, whose contents have just been
// moved away.
Patterns::Patterns(std::vector<std::string> patterns) : list(std::move(patterns)), matched(list.size(), false) {}

// With no patterns every name is wanted. The loop does not stop at the first match: for "ab" and
// the patterns "a*" and "ab" both must be marked, or all_matched() would report the second as
// finding nothing. The marks add up over calls.
bool Patterns::wanted(const char *ten)
{
    const std::string name = trimmed_name(ten);
    bool want = list.empty();
    for (size_t i = 0; i < list.size(); ++i)
        if (fnmatch(list[i].c_str(), name.c_str(), FNM_CASEFOLD) == 0) {
            matched[i] = true;
            want = true;
        }
    return want;
}

// Meaningful once wanted() has seen all the names. The file in hand is cleared first, so that a
// message about a pattern does not bear the name of the last file.
bool Patterns::all_matched(CliInteraction &ui, const char *files, bool of_archive, const Told &told) const
{
    bool all = true;
    ui.set_file("");
    for (size_t i = 0; i < list.size(); ++i)
        if (!matched[i]) {
            all = false;
            // A callback that returns true has said something better itself; that spares the usual
            // line, but the result stays false.
            if (told && told(list[i]))
                continue;
            const std::string text = list[i] + ": no such " + files;
            of_archive ? ui.say_of_archive(text) : ui.say(text);
        }
    return all;
}

// Reads the whole directory before choosing, and keeps its order. When the reading fails it
// returns at once, so patterns that were never tried are not reported as matching no file.
Selection select_by_patterns(OpenImage &image, uint8_t caller, Patterns &patterns, const char *files,
                             const Patterns::Told &told)
{
    Selection chosen;
    std::vector<file_info> offered(image.vol().geo.entries());
    int count = 0;
    chosen.error = read_offered(image.vol(), caller, offered.data(), count, nullptr);
    if (chosen.error)
        return chosen;
    for (int i = 0; i < count; ++i)
        if (patterns.wanted(offered[static_cast<size_t>(i)].filename))
            chosen.files.push_back(offered[static_cast<size_t>(i)]);
    chosen.all_matched = patterns.all_matched(image.ui(), files, false, told);
    return chosen;
}

namespace {

// The reason the first write_stdout failed (0: none did). A write too
// long for the buffer goes to the file at once, and when it fails stdio
// keeps only the stream's error, not its reason.
int stdout_error = 0;

} // namespace

bool write_stdout(const void *bytes, size_t n)
{
    if (std::fwrite(bytes, 1, n, stdout) == n)
        return true;
    // Keeps the first reason, as later writes may fail differently as a consequence.
    if (!stdout_error)
        stdout_error = errno;
    return false;
}

bool stdout_written()
{
    // What is still buffered fails with its own reason.
    const int error = std::fflush(stdout) == 0 ? stdout_error : errno;
    // The stream's error flag outlasts the write that set it. After a failed large write the flush
    // can succeed with nothing left to do, and stdout_error then supplies the reason; a failure
    // outside write_stdout() may leave none, hence "a write failed".
    if (!std::ferror(stdout))
        return true;
    std::fprintf(stderr, "tarnwick: standard output: %s\n", error ? std::strerror(error) : "a write failed");
    return false;
}

namespace {

// Asked once a run: a command shows a figure for every file it moves.
bool stderr_is_terminal()
{
    static const bool terminal = isatty(STDERR_FILENO) != 0;
    return terminal;
}

} // namespace

Progress::Progress(const std::string &image, const std::string &what)
    : label(harmless("tarnwick: " + image + ": " + what)), on_terminal(stderr_is_terminal())
{
}

// The figures are written without a newline, so the line is ended here, and only if one was begun.
Progress::~Progress()
{
    if (shown)
        std::fputs("\n", stderr);
}

// Costs nothing when called for every block: an unchanged figure is not written again. The '\r'
// returns to the start of the line, and the width of 3 makes "  5%" and "100%" equally long, so
// each figure covers the one before.
void Progress::show(unsigned percent)
{
    if (!on_terminal || percent == last)
        return;
    last = percent;
    shown = true;
    std::fprintf(stderr, "\r%s %3u%%", label.c_str(), percent);
}

bool has_wildcard(const std::string &name) { return name.find_first_of("*?") != std::string::npos; }

const char WILDCARD_REFUSAL[] = "a '*' or '?' in the +D name would stand for other names";

// Must succeed before admit() is used, which compares against in_use. Names are stored at their
// full NAME_LEN bytes, padding included, because the field need not end in a NUL.
bool TargetNames::read()
{
    std::vector<file_info> files(image.vol().geo.entries());
    int count = 0;
    if (read_offered(image.vol(), SELECT_ERASE, files.data(), count, nullptr))
        return false;
    for (int i = 0; i < count; ++i)
        in_use.emplace_back(files[static_cast<size_t>(i)].filename, entry::NAME_LEN);
    return true;
}

// Decides whether a file may be written under this name, and says why not. The name is recorded
// only after all the tests, so a refused file does not block a later one.
bool TargetNames::admit(const std::string &ten)
{
    CliInteraction &ui = image.ui();
    const std::string shown = trimmed_name(ten.c_str());
    ui.set_file(shown);
    // Comes first because a wildcard would match other names in the comparisons that follow.
    if (has_wildcard(ten)) {
        ui.say(WILDCARD_REFUSAL);
        return false;
    }
    // Tested even with replace: --force is meant for files already on the disk, and two files of
    // one run with the same name would otherwise overwrite each other.
    if (const std::string *earlier = admitted.taker(ten)) {
        ui.say("its +D name is that of " + *earlier + ", an earlier file");
        return false;
    }
    if (!replace && std::any_of(in_use.begin(), in_use.end(),
                                [&](const std::string &other) { return compare(ten.c_str(), other.c_str()); })) {
        ui.say("a file of that name is on the disk (--force replaces it)");
        return false;
    }
    admitted.take(ten, shown);
    return true;
}
