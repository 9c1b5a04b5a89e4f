// The command table, the usage texts, and the dispatch of `tarnwick COMMAND`.
#include "cli/cli.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/common.h"

namespace {

// One row of the command table. The dispatch, the command list, the per-command help and the
// spelling suggestion all read the same rows, so a command added to the table turns up in all
// four.
struct Command {
    const char *name;
    // Printed after the command's name both in the command list and on the usage line of --help,
    // so it has no newline of its own.
    const char *usage;   // the arguments after the name
    const char *summary; // what it does, in one line
    // Printed through %s straight before the line about --verbose, so the text must end in a
    // newline, and a percent sign in it needs no doubling.
    const char *details; // the rest of `tarnwick NAME --help`
    // What read_command_line accepts for this command. Nothing ties this list to the usage and
    // details texts, so an option added or dropped here has to be changed there by hand as well.
    std::vector<OptionSpec> options;
    // Called by run_command once the options have been read and --help was not asked for. The
    // result becomes the exit status, unless it is EXIT_DONE and standard output could not be
    // written.
    int (*run)(const CommandLine &cl);
};

// A macro and not a constant, because the rows join it to their own literals by placing them side
// by side, which works only with string literals. A comma before it in a row would start a new
// field. The rows for new and format spell out their driver options themselves, as the
// --dir-tracks line here does not suit them.
#define IMAGE_OPTIONS_HELP                                                                                           \
    "  --type DRIVER, --driver DRIVER\n"                                                                             \
    "                 open the image with this libdsk driver (e.g. raw, edsk)\n"                                    \
    "  --dir-tracks N the disk's number of directory tracks (default 4)\n"

// The fields are the long name, the one-letter form (0 for none), whether a value follows, and the
// key the option is stored under. The key may differ from the name: undelete's --as is kept as
// "filetype". This stands before the table because the rows copy it while the table is being
// initialised, and objects in one file are initialised in the order they are written.
const OptionSpec FORCE{"force", 0, false, "force"};

// The order of the rows is the order of the printed list, and it also settles ties in
// told_unknown_command, where the earlier of two equally near names is suggested.
const Command commands[] = {
    {"new", "IMAGE [--tracks 80|40] [--sides 2|1] [--dir-tracks N] [--force]",
     "make a blank formatted image",
     "Makes a blank formatted image of the kind its name gives: .mgt and .img raw\n"
     "images (all zeros), .dsk and .edsk images made by libdsk with 10 sectors of 512\n"
     "bytes a track. An existing file is kept unless --force, which replaces it once\n"
     "the new image is complete.\n"
     "  --tracks N     tracks per side, 80 (default) or 40\n"
     "  --sides N      sides, 2 (default) or 1\n"
     "  --dir-tracks N directory tracks the disk is to have (default 4)\n"
     "  --type DRIVER  make the image with this libdsk driver, whatever its name\n"
     "  --force        replace an existing file\n",
     {{"tracks", 0, true, "tracks"}, {"sides", 0, true, "sides"}, DIR_TRACKS_OPTION, TYPE_DRIVER_OPTION,
      DRIVER_OPTION, FORCE},
     cmd_new},
    {"ls", "IMAGE... [PATTERN...] [-l] [--json]", "list the files",
     "One line a file: number, name, type, sectors, and the type's details; then\n"
     "the free space. Operands after the first that name image files are images\n"
     "too, each listed under its name; the rest are PATTERNs, shell wildcards on\n"
     "the names, case ignored.\n"
     "  -l, --long     the erased files too, and [png] after the files that get\n"
     "                 --as png can draw\n"
     "  --json         a JSON object for each image: image, files (an array of\n"
     "                 objects with the same fields), free_kbytes\n" IMAGE_OPTIONS_HELP,
     {{"long", 'l', false, "long"}, {"json", 0, false, "json"}, TYPE_DRIVER_OPTION, DRIVER_OPTION,
      DIR_TRACKS_OPTION},
     cmd_ls},
    {"get", "IMAGE PATTERN... [-d DIR] [--as FORM] [--tap OUT.TAP] [--force|-n]",
     "copy files to the PC",
     "Copies the files whose names match the PATTERNs into DIR (default the current\n"
     "directory), each under its +D name, converted as the menu converts them: code\n"
     "and opentype files byte for byte, BASIC programs as zmakebas text, snapshots as\n"
     ".Z80 files, unless --as says otherwise. A name takes its form's extension (.bas,\n"
     ".z80, .sna, .png, .tap) in place of one that names another form. A PC file\n"
     "appears only when whole; an existing one is kept unless --force.\n"
     "  -d DIR         where the files go; '-' writes the one file to standard output\n"
     "  --as FORM      raw, text (0x0D line ends made 0x0A) or astrum (Astrum source)\n"
     "                 for code and opentype; basic (zmakebas's language) or\n"
     "                 listing (the menu's form) for BASIC; z80 or sna (48K)\n"
     "                 for snapshots; png, a 256x192 picture of the screen of a\n"
     "                 SCREEN$ (code of 6912 bytes), a screen file or a 48K or 128K\n"
     "                 snapshot; tap, each file a tape of its own, types kept\n"
     "  --tap OUT.TAP  the BASIC, array, code and opentype files as one tape, a\n"
     "                 header and a data block each, in the disk's order; the\n"
     "                 others and those over the 65533 bytes a .TAP block holds\n"
     "                 are refused by name ('-': standard output)\n"
     "  --force        replace existing files\n"
     "  -n, --no-clobber\n"
     "                 keep existing files, told as a count, and succeed\n" IMAGE_OPTIONS_HELP,
     {{"dir", 'd', true, "dir"}, {"as", 0, true, "as"}, {"tap", 0, true, "tap"}, FORCE,
      {"no-clobber", 'n', false, "no-clobber"}, TYPE_DRIVER_OPTION, DRIVER_OPTION, DIR_TRACKS_OPTION},
     cmd_get},
    {"put", "IMAGE FILE...|- [--as KIND] [--name NAME] [--start ADDR] [--autorun LINE] [--text] [--force]",
     "copy PC files onto a disk",
     "Copies the PC files onto the disk as the menu copies them, each under its name\n"
     "cut to 10 characters, without the extension that names its form (loader.bas\n"
     "is loader); a .TAP or .TZX tape gives a file for each of its files, under its\n"
     "tape name. A name an earlier file of the run took gets a distinct one (NAME~2),\n"
     "told. A file of the same name on the disk is refused unless --force; with it\n"
     "the old file goes only once the new one is written. A file the disk is too\n"
     "full for is named, and the others are still stored.\n"
     "  --as KIND      auto (default): .Z80 and .SNA files snapshots, .TAP and .TZX\n"
     "                 files tapes, .BAS files BASIC text, a .SCR of 6912 bytes a\n"
     "                 SCREEN$ at 16384, others opentype byte for byte; or basic\n"
     "                 (zmakebas's language, its #autorun line the auto-run line),\n"
     "                 listing (the menu's form), code, opentype, snapshot for\n"
     "                 every file\n"
     "  --name NAME    the +D name (one file only; needed for '-', standard input,\n"
     "                 whose kind --as gives or else the name's extension)\n"
     "  --start ADDR   the start address of code (default 32768; 0x for hex)\n"
     "  --autorun LINE the auto-run line of BASIC, the auto-run value of code\n"
     "  --text         turn LF and CR LF line ends into 0x0D (code, opentype)\n"
     "  --force        replace files of the same name\n" IMAGE_OPTIONS_HELP,
     {{"as", 0, true, "as"}, {"name", 0, true, "name"}, {"start", 0, true, "start"}, {"autorun", 0, true, "autorun"},
      {"text", 0, false, "text"}, FORCE, TYPE_DRIVER_OPTION, DRIVER_OPTION, DIR_TRACKS_OPTION},
     cmd_put},
    {"rm", "IMAGE PATTERN...", "erase files",
     "Erases the files whose names match the PATTERNs (shell wildcards, case ignored).\n" IMAGE_OPTIONS_HELP,
     {TYPE_DRIVER_OPTION, DRIVER_OPTION, DIR_TRACKS_OPTION}, cmd_rm},
    {"rename", "IMAGE OLD NEW", "rename a file",
     "Gives the file named OLD (case ignored) the name NEW, of 1 to 10 characters;\n"
     "its data, its file header and the rest of its entry stay as they are. A NEW\n"
     "with a '*' or '?', or that another file in use has, is refused.\n" IMAGE_OPTIONS_HELP,
     {TYPE_DRIVER_OPTION, DRIVER_OPTION, DIR_TRACKS_OPTION}, cmd_rename},
    {"undelete", "IMAGE PATTERN... [--as T]", "bring erased files back",
     "Brings back the erased files whose names match the PATTERNs, once their\n"
     "sectors and chains are found whole.\n"
     "  --as T         the type they get: basic, numbers, strings, code, snap48,\n"
     "                 microdrive, screen, special, snap128, opentype, execute;\n"
     "                 without it a file gets the type its file header names\n"
     "                 (--type T, its former spelling, is still taken and told)\n" IMAGE_OPTIONS_HELP,
     {{"as", 0, true, "filetype"}, {"type", 0, true, "type"}, DRIVER_OPTION, DIR_TRACKS_OPTION}, cmd_undelete},
    {"check", "IMAGE", "check every file's entry, map, chain and header",
     "Checks every file in use: type against header, shared sectors, the sector\n"
     "chain against the count and map, the header against the data; then what get\n"
     "needs (a length its sectors hold, BASIC lines that end within the program, a\n"
     "file header of its type and length), named as get names it. Each fault is\n"
     "told on standard error, a summary line goes to standard output; the exit\n"
     "status is 1 when a file is damaged.\n" IMAGE_OPTIONS_HELP,
     {TYPE_DRIVER_OPTION, DRIVER_OPTION, DIR_TRACKS_OPTION}, cmd_check},
    {"info", "IMAGE [--json]", "tell the image's kind, geometry, files and free space",
     "Tells the kind of image, its tracks and sides, the directory tracks in use,\n"
     "the files in use and the free space; then the number of directory tracks\n"
     "that the files' maps and sector chains agree with (a map counts sectors from\n"
     "the track after the directory), and on standard error a warning when that\n"
     "is not the number in use.\n"
     "  --json         one JSON object with the same fields\n" IMAGE_OPTIONS_HELP,
     {{"json", 0, false, "json"}, TYPE_DRIVER_OPTION, DRIVER_OPTION, DIR_TRACKS_OPTION}, cmd_info},
    {"dump", "IMAGE NAME", "show a file's bytes in hex and as characters",
     "Shows the data of the file NAME (a pattern naming one file) in lines of 16\n"
     "bytes: the address, the bytes in hex, the bytes as characters ('.' outside\n"
     "ASCII 32 to 126), as hexdump -C shows them. Code is addressed from its start\n"
     "address, other files from 0; the 9-byte header of BASIC, arrays and code is\n"
     "left out. A last line gives the address after the last byte.\n" IMAGE_OPTIONS_HELP,
     {TYPE_DRIVER_OPTION, DRIVER_OPTION, DIR_TRACKS_OPTION}, cmd_dump},
    {"show", "IMAGE NAME [--width N]", "draw a screen in the terminal",
     "Draws the screen of the file NAME (a pattern naming one file): a SCREEN$ (code\n"
     "of 6912 bytes), a screen file or a 48K or 128K snapshot, in half-block\n"
     "characters in 24-bit colour, two rows of pixels a line, FLASH as in its first\n"
     "phase. The picture is as wide as the terminal (else $COLUMNS, else 80).\n"
     "  --width N      N columns wide (1 to 1024); a 256x192 screen takes N x 3 / 8\n"
     "                 lines, 24 lines of 64 for --width 64\n" IMAGE_OPTIONS_HELP,
     {{"width", 0, true, "width"}, TYPE_DRIVER_OPTION, DRIVER_OPTION, DIR_TRACKS_OPTION}, cmd_show},
    {"format", "IMAGE", "format a disk (the image must exist)",
     "Formats every track of the image's geometry, 10 sectors of 512 bytes each,\n"
     "and verifies it; the disk is then empty.\n"
     "  --type DRIVER, --driver DRIVER\n"
     "                 open the image with this libdsk driver (e.g. raw, edsk)\n",
     {TYPE_DRIVER_OPTION, DRIVER_OPTION}, cmd_format},
    {"pack", "IMAGE ARCHIVE PATTERN... [--force]", "pack files into an archive on the PC",
     "Packs the files whose names match the PATTERNs, with their directory entries,\n"
     "into the packed archive ARCHIVE, as the menu packs them. The archive appears\n"
     "only once it is complete; an existing file is kept unless --force.\n"
     "  --force        replace an existing file\n" IMAGE_OPTIONS_HELP,
     {FORCE, TYPE_DRIVER_OPTION, DRIVER_OPTION, DIR_TRACKS_OPTION}, cmd_pack},
    {"unpack", "IMAGE ARCHIVE [PATTERN...] [--force]", "put the files of an archive on a disk",
     "Puts the files of the packed archive ARCHIVE (those whose names match the\n"
     "PATTERNs, or all) on the disk. A file that would replace one on the disk is\n"
     "refused unless --force; the old file goes only once the new one is written.\n"
     "  --force        replace files of the same name\n" IMAGE_OPTIONS_HELP,
     {FORCE, TYPE_DRIVER_OPTION, DRIVER_OPTION, DIR_TRACKS_OPTION}, cmd_unpack},
    {"view", "ARCHIVE [--json]", "list the files of an archive",
     "Lists the files of the packed archive ARCHIVE as ls lists a disk, numbered in\n"
     "the order they come.\n"
     "  --json         a JSON array of objects with the same fields\n",
     {{"json", 0, false, "json"}}, cmd_view},
    {"copy", "FROM_IMAGE TO_IMAGE [PATTERN...] [--force]", "copy files from one disk to another",
     "Copies the files whose names match the PATTERNs (or all) from one disk to the\n"
     "other, both open at once. A file that would replace one on TO_IMAGE is refused\n"
     "unless --force; the old file goes only once the new one is written.\n"
     "  --force        replace files of the same name\n" IMAGE_OPTIONS_HELP
     "                 (for both images)\n",
     {FORCE, TYPE_DRIVER_OPTION, DRIVER_OPTION, DIR_TRACKS_OPTION}, cmd_copy},
    {"mount", "IMAGE DIR [-o ro] [-f]", "show the disk as a folder (FUSE)",
     "Mounts the disk at DIR, a folder of its files under the names and in the forms\n"
     "get gives them by default; a file copied in is stored when it is closed, as put\n"
     "stores it, and the image is written back after each stored, erased or renamed\n"
     "file. 'fusermount3 -u DIR' or 'umount DIR' ends the mount.\n"
     "  -o ro          a read-only mount (as is one of a read-only image)\n"
     "  -f             stay in the foreground until unmounted\n" IMAGE_OPTIONS_HELP,
     {{"mount-options", 'o', true, "mount-options"}, {"foreground", 'f', false, "foreground"}, TYPE_DRIVER_OPTION,
      DRIVER_OPTION, DIR_TRACKS_OPTION},
     cmd_mount},
};

// Compares the whole word with case counted, so neither "LS" nor "unp" finds a command. The
// pointer leads into the static table: it stays valid for the whole run and is not to be freed. An
// unknown word gives nullptr, which callers must test.
const Command *find(const char *word)
{
    for (const Command &c : commands)
        if (std::strcmp(c.name, word) == 0)
            return &c;
    return nullptr;
}

} // namespace

bool is_command(const char *word) { return find(word) != nullptr; }

namespace {

// The edits (a letter put in, taken out, changed, or two swapped) that
// make one word the other.
size_t distance(const std::string &a, const std::string &b)
{
    // d[i][j] is the number of edits that turn the first i letters of a into the first j letters
    // of b. The extra row and column stand for the empty beginning of each word, so empty words
    // need no special case.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    // Turning i letters into nothing takes i removals; the loop after this one does the same for j
    // insertions. Both borders must be filled before the main loops, which read the row above and
    // the column to the left.
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            // The three candidates are a letter taken out, a letter put in, and a letter kept or
            // changed; the comparison adds 0 when the letters agree and 1 when they differ.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            // Two neighbouring letters in swapped order count as one edit instead of two: for "sl"
            // and "ls", d[2][2] is first 2 and then becomes d[0][0] + 1 = 1. The tests on i and j
            // come first because the indexes reach two places back. A swapped pair is not edited
            // again afterwards, so "ca" to "abc" costs 3.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    // The last cell covers both words in full.
    return d[a.size()][b.size()];
}

} // namespace

// Decides whether a word that is no command looks like a mistyped one. True means that a message
// has been printed and the word is dealt with; false means that nothing was printed and the caller
// may take the word for something else. It does not test for an exact match, so a valid command
// name passed here would be reported as unknown too.
bool told_unknown_command(const char *word)
{
    const std::string w = word;
    struct stat st;
    // An empty word, an option, a word with a dot or slash such as "disk.mgt", and the name of
    // something that exists are left to the caller. lstat does not follow links, so a symbolic
    // link counts as existing even when its target is gone. It comes last, so the file system is
    // asked only about plain words.
    if (w.empty() || w[0] == '-' || w.find_first_of("./") != std::string::npos || ::lstat(word, &st) == 0)
        return false;
    // The nearest name, when it is near: two edits at most, and fewer than
    // the word has letters.
    const char *nearest = nullptr;
    // One more than the largest distance accepted, since the test in the loop is a strict
    // less-than.
    size_t best = 3;
    for (const Command &c : commands) {
        // The typed word comes first, but the distance is the same in either direction, as putting
        // in and taking out a letter cost the same.
        const size_t d = distance(w, c.name);
        // The second test keeps very short words from matching nearly anything: "l" is one edit
        // from "ls", but 1 < 1 fails and nothing is suggested, while "sl" passes with 1 < 2.
        // Because best must be beaten and not just equalled, the first of several equal names
        // stays: "cat" is two edits from both "get" and "put", and "get" is offered.
        if (d < best && d < w.size()) {
            best = d;
            nearest = c.name;
        }
    }
    // nearest is still null when no name passed both tests; the message then points to the list of
    // commands instead. Either way it goes to standard error, which leaves standard output free of
    // it.
    if (nearest)
        std::fprintf(stderr, "tarnwick: unknown command '%s' (did you mean '%s'?)\n", word, nearest);
    else
        std::fprintf(stderr, "tarnwick: unknown command '%s' (tarnwick --help lists the commands)\n", word);
    // Reached with or without a suggestion: the word has been reported in both cases.
    return true;
}

// Writes to standard output, two lines a command: the name with its arguments, then the summary
// indented below.
void print_commands()
{
    std::puts("Commands, run without the menu (tarnwick COMMAND --help tells more):");
    for (const Command &c : commands)
        std::printf("  tarnwick %s %s\n      %s\n", c.name, c.usage, c.summary);
}

// argv[0] has to be the command word itself, not the program's name, so the caller passes the
// arguments from that word on. The result is meant as the exit status of the program.
int run_command(int argc, char **argv)
{
    // The row is looked up first because its option list is needed to read the rest of the command
    // line.
    const Command *c = find(argv[0]);
    CommandLine cl;
    // The null test must stay first, since c->options is read in the next operand. An unknown name
    // returns EXIT_USAGE without a message from here; telling the user is the work of
    // told_unknown_command.
    if (!c || !read_command_line(argc, argv, c->options, cl))
        return EXIT_USAGE;
    // A setting for the whole class, not for one object, so it must be made before the command
    // runs and creates its own interaction objects.
    CliInteraction::set_verbose(cl.verbose);
    // Stays EXIT_DONE on the help path, so help that could not be written out still ends as
    // EXIT_FAILED. A command that already failed keeps its own status: EXIT_USAGE is not turned
    // into EXIT_FAILED by an output error.
    int status = EXIT_DONE;
    // Help takes the place of the command, so asking for it opens no image and changes nothing,
    // even when operands were given too. The line about --verbose is added here for all commands,
    // which is why their details do not mention it.
    if (cl.help)
        std::printf("usage: tarnwick %s %s\n%s"
                    "  -v, --verbose  name each file done on standard error\n",
                    c->name, c->usage, c->details);
    else
        status = c->run(cl);
    // Whatever the command wrote, it has done its job only once its
    // standard output is written.
    return stdout_written() || status != EXIT_DONE ? status : EXIT_FAILED;
}
