// What the commands share: exit statuses, reading a command line, an image
// opened as a volume, +D name patterns, and the words for file types.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_interaction.h"
#include "core/volume.h"
#include "formats/kinds.h"
#include "formats/names.h"
#include "ops/select.h"
#include "platform/diskette.h"

enum : int { EXIT_DONE = 0, EXIT_FAILED = 1, EXIT_USAGE = 2 };

// One option of a command besides --help: its long name, its letter (0:
// none), whether it takes a value, and the key its value is kept under
// (two names may give one value).
struct OptionSpec {
    const char *name;
    char letter;
    bool takes_value;
    const char *key;
};

// The options of every command that opens an image: the libdsk driver
// (--driver, and --type where the command has no other use for it) and the
// number of directory tracks.
constexpr OptionSpec DRIVER_OPTION{"driver", 0, true, "driver"};
constexpr OptionSpec TYPE_DRIVER_OPTION{"type", 0, true, "driver"};
constexpr OptionSpec DIR_TRACKS_OPTION{"dir-tracks", 0, true, "dir-tracks"};

// A command line after the command's name.
struct CommandLine {
    std::string command;
    std::map<std::string, std::string> options; // by key: the last value given ("" for a flag)
    std::vector<std::string> operands;
    bool help = false;
    bool verbose = false; // -v: each file done is named

    bool has(const std::string &key) const { return options.count(key) != 0; }
    std::string value(const std::string &key) const;
};

// Reads argv (argv[0] the command's name) with getopt_long: options in the
// GNU forms anywhere among the operands, "--" ending them. False after
// "tarnwick: COMMAND: ..." on standard error for an unknown option or a
// missing value.
bool read_command_line(int argc, char **argv, const std::vector<OptionSpec> &specs, CommandLine &cl);
// Writes "tarnwick: COMMAND: text (tarnwick COMMAND --help)" on standard
// error and gives EXIT_USAGE.
int usage_error(const CommandLine &cl, const std::string &text);
// A whole decimal number (or hexadecimal after 0x) from `lo` to `hi`.
bool parse_number(const std::string &text, unsigned long lo, unsigned long hi, unsigned long &value);

// A word that an option takes, and what it gives.
template <typename T>
struct WordValue {
    const char *word;
    T value;
};
// Into `value`: what `word` gives in `table`; false when it gives nothing.
template <typename T, size_t N>
bool value_of_word(const WordValue<T> (&table)[N], const std::string &word, T &value)
{
    for (const WordValue<T> &w : table)
        if (word == w.word) {
            value = w.value;
            return true;
        }
    return false;
}

// Opens the packed archive `path` to read. Only a regular file is taken
// (an archive is read twice), so a pipe is refused at once rather than
// waited for. nullptr after "tarnwick: PATH: reason" on standard error.
FILE *open_archive_input(const std::string &path);

// The image options as read from a command line.
struct ImageOptions {
    // A command that never writes to the image opens it for reading, so
    // that other readers may have it at the same time.
    explicit ImageOptions(OpenFor p = OpenFor::Writing) : purpose(p) {}
    std::string driver;
    uint8_t dir_tracks = 4;
    OpenFor purpose;
};
// False after a usage line when --dir-tracks is not a number of tracks.
bool read_image_options(const CommandLine &cl, ImageOptions &options);

// What the operands of a command on one image are: that image alone, or
// the image and the patterns of the files to work on.
enum class Operands { OneImage, ImageAndFiles };
// False after the usage line ("which image?", "one image only", "which
// files?") when the operands are not what `want` names.
bool operands_are(const CommandLine &cl, Operands want);

// An image in drive A: as a volume of the geometry the image has and the
// directory tracks asked for, its reports going to standard error under
// the image's name.
class OpenImage {
public:
    // Opens (and locks) `path`; nullptr after "tarnwick: PATH: reason" on
    // standard error when it cannot be used. `force` answers the questions
    // whether to replace a file.
    static std::unique_ptr<OpenImage> open(const std::string &path, const ImageOptions &options,
                                           bool force = false);
    // The same for a command that reads the directory: nullptr too, said,
    // for an MS-DOS disk, as the menus refuse one before such a command.
    static std::unique_ptr<OpenImage> open_plusd(const std::string &path, const ImageOptions &options,
                                                 bool force = false);
    OpenImage(const OpenImage &) = delete;
    OpenImage &operator=(const OpenImage &) = delete;

    Volume &vol() { return volume; }
    CliInteraction &ui() { return asker; }
    const std::string &path() const { return name; }
    // Makes what was written durable; false, said, when it cannot be.
    bool save();

private:
    OpenImage(std::string path, bool force) : name(std::move(path)), asker(force) {}
    // The MS-DOS disk test: true, said, on an MS-DOS disk.
    bool refuse_msdos();

    std::string name;
    DriveBay bay;
    CliInteraction asker;
    Volume volume{bay, asker};
};

// A +D name (10 characters, or fewer ended by a zero byte) without its
// padding.
std::string trimmed_name(const char *ten);

// Shell-style wildcards (*, ?, [...]) on +D names, case ignored; each
// pattern remembers whether it matched.
class Patterns {
public:
    explicit Patterns(std::vector<std::string> patterns);
    // Whether a name is wanted: it matches a pattern (every name when
    // there are none).
    bool wanted(const char *ten);
    // Says "PATTERN: no such FILES" for each pattern that matched nothing
    // (of the archive, not the image, when `of_archive`), unless `told`
    // has told better why and answers true; true when every one matched.
    using Told = std::function<bool(const std::string &pattern)>;
    bool all_matched(CliInteraction &ui, const char *files, bool of_archive = false, const Told &told = nullptr) const;

private:
    std::vector<std::string> list;
    std::vector<bool> matched;
};

// The entries offered to `caller` (ops/select.h) that the patterns want,
// in directory order. `error`: a directory read failed (reported).
struct Selection {
    std::vector<file_info> files;
    bool all_matched = true;
    DiskError error;
};
Selection select_by_patterns(OpenImage &image, uint8_t caller, Patterns &patterns, const char *files,
                             const Patterns::Told &told = nullptr);


// Writes `n` bytes to standard output; false when they could not all be
// written, the reason kept for stdout_written.
bool write_stdout(const void *bytes, size_t n);

// A progress figure on standard error, "\rtarnwick: IMAGE: WHAT  42%",
// shown only when standard error is a terminal; the line is ended when
// it goes.
class Progress {
public:
    Progress(const std::string &image, const std::string &what);
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;
    void show(unsigned percent);

private:
    std::string label;
    bool on_terminal;
    bool shown = false;
    unsigned last = ~0u;
};

// Whether a +D name holds a '*' or '?'. The disk compares names as
// patterns: such a name put on it would stand for other names, and its
// file replace theirs.
bool has_wildcard(const std::string &name);
// The refusal of such a name, as the commands word it.
extern const char WILDCARD_REFUSAL[];

// The +D names given so far in one run of a command, each with what took
// it. A name is looked up as the disk's target compares a new file's name
// with those on it, letter case aside, so that no file of the run
// replaces an earlier one.
template <typename Taker>
class RunNames {
public:
    // What took a name that a file named `ten` (10 characters, no
    // wildcard) would replace on the disk; nullptr when none did.
    const Taker *taker(const std::string &ten) const
    {
        for (const auto &[name, what] : names)
            if (compare(ten.c_str(), name.c_str()))
                return &what;
        return nullptr;
    }
    void take(std::string ten, Taker what) { names.emplace_back(std::move(ten), std::move(what)); }

private:
    std::vector<std::pair<std::string, Taker>> names;
};

// The check that copy and unpack make of each file before anything is
// written: whether it may go on the target disk.
class TargetNames {
public:
    // `force`: a file may replace one of the same name on the disk.
    TargetNames(OpenImage &target, bool force) : image(target), replace(force) {}
    // Reads the names of the files in use on the target; false when its
    // directory cannot be read (reported).
    bool read();
    // Whether the file named `ten` (10 characters) goes on the disk;
    // false after saying why under its name: a '*' or '?' in it, the
    // name of a file admitted before it, or, without `force`, that of a
    // file on the disk (by the rule of the disk's target).
    bool admit(const std::string &ten);

private:
    OpenImage &image;
    bool replace;
    std::vector<std::string> in_use; // 10 characters each
    RunNames<std::string> admitted;  // each with its name as shown
};
