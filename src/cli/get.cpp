// tarnwick get: files of the disk copied to the PC, converted as menu 2
// converts them, as pictures of their screens, or together as one .TAP;
// each PC file appears only when whole.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

#include "cli/commands.h"
#include "core/layout.h"
#include "formats/names.h"
#include "ops/copy_file_to_pc.h"
#include "ops/tape_files.h"
#include "platform/atomic_file.h"

namespace {

// How a file of type `type` is copied in the form asked for (none: the
// kind's usual form); false when the kind has no such form.
bool settle(uint8_t type, std::optional<PcForm> asked, ToPc &to)
{
    const KindRow &row = kind_row(type);
    const PcForm form = asked.value_or(row.usual_form);
    to.form = export_form(form);
    return (row.forms & form_bit(form)) != 0;
}

// Writes bytes made in memory to standard output ("-"; a failure is told
// when the command ends) or as the PC file `path`, which appears only when
// whole and replaces one there only when `replace`; false after saying why.
bool write_whole(CliInteraction &ui, const std::string &path, const std::vector<uint8_t> &bytes, bool replace)
{
    if (path == "-")
        return write_stdout(bytes.data(), bytes.size());
    AtomicFile out(path, AtomicFile::Sync::RenameOnly);
    int error = out.error_number();
    if (out.stream()) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), out.stream()) != bytes.size())
            error = errno;
        else if (out.commit(replace))
            return true;
        else
            error = out.error_number();
    }
    ui.say(path + ": " + std::strerror(error));
    return false;
}

// Why a file cannot go on a tape.
std::string refusal_words(TapeRefusal reason, uint8_t type)
{
    switch (reason) {
    case TapeRefusal::Snapshot: return "a snapshot cannot go on a tape";
    case TapeRefusal::TooLong: return "longer than the 65533 bytes a .TAP block holds: it cannot go on a tape";
    case TapeRefusal::NotTapeType: return "a " + type_word(type) + " file cannot go on a tape";
    case TapeRefusal::BadHeader: return "its file header disagrees with its type or length: it cannot go on a tape";
    }
    return "it cannot go on a tape";
}

// Tells of each file in use that `pattern` names and that has no PC form
// why it is not copied; false when it names none.
bool no_pc_form(OpenImage &image, const std::string &pattern)
{
    std::vector<file_info> in_use(image.vol().geo.entries());
    int count = 0;
    if (read_offered(image.vol(), SELECT_PACK, in_use.data(), count, nullptr))
        return false;
    Patterns one({pattern});
    bool told = false;
    for (int i = 0; i < count; ++i) {
        const file_info &f = in_use[static_cast<size_t>(i)];
        if (!one.wanted(f.filename))
            continue;
        const uint8_t kind = f.filetype & KIND_MASK;
        const std::string what = kind == KIND_NUMBER_ARRAY || kind == KIND_STRING_ARRAY ? "an array"
                                                                                         : "a " + type_word(kind) + " file";
        image.ui().set_file(trimmed_name(f.filename));
        const KindRow &row = kind_row(kind);
        image.ui().say("is " + what + ": it has no PC form" +
                       (row.tape                            ? " (use --tap)"
                        : row.forms & form_bit(PcForm::Png) ? " (use --as png)"
                                                            : ""));
        told = true;
    }
    image.ui().set_file("");
    return told;
}

// The chosen files as one .TAP, `out` ("-": standard output), those a
// tape cannot hold refused by name; nothing is written when none can go.
bool get_tap(OpenImage &image, const std::vector<file_info> &files, const std::string &out, bool force)
{
    CliInteraction &ui = image.ui();
    struct stat st;
    if (out != "-" && !force && ::lstat(out.c_str(), &st) == 0) {
        ui.say(out + ": the file exists (--force replaces it)");
        return false;
    }
    std::vector<unsigned> entries;
    for (const file_info &f : files)
        entries.push_back(f.filenumber);
    const TapeExported tape = export_tap(image.vol(), entries);
    if (tape.failed)
        return false;
    for (const TapeRefused &r : tape.refused) {
        const auto f = std::find_if(files.begin(), files.end(), [&](const file_info &i) { return i.filenumber == r.entry; });
        ui.set_file(trimmed_name(r.name.c_str()));
        ui.say(refusal_words(r.reason, f->filetype));
    }
    ui.set_file("");
    if (tape.bytes.empty())
        return false;
    return write_whole(ui, out, tape.bytes, force) && tape.refused.empty();
}

} // namespace

int cmd_get(const CommandLine &cl)
{
    ImageOptions options(OpenFor::Reading);
    if (!read_image_options(cl, options))
        return EXIT_USAGE;
    // --as tap: each file a tape of its own.
    const bool each_tape = cl.value("as") == "tap";
    std::optional<PcForm> form;
    if (cl.has("as") && !each_tape && !form_of_word(cl.value("as"), form.emplace()))
        return usage_error(cl, "--as wants raw, text, basic, listing, astrum, z80, sna, png or tap, not '" +
                                   cl.value("as") + "'");
    const bool to_tape = cl.has("tap");
    if (to_tape && (cl.has("as") || cl.has("dir")))
        return usage_error(cl, "--tap writes all the files as one tape: -d and --as are not for it");
    if (!operands_are(cl, Operands::ImageAndFiles))
        return EXIT_USAGE;
    const std::string dir = cl.has("dir") ? cl.value("dir") : ".";
    const bool to_output = dir == "-", force = cl.has("force"), keep = cl.has("no-clobber");
    if (force && keep)
        return usage_error(cl, "--force replaces existing files and --no-clobber keeps them: not both");
    struct stat st;
    if (!to_output && ::stat(dir.c_str(), &st) != 0) {
        std::fprintf(stderr, "tarnwick: %s: %s\n", dir.c_str(), std::strerror(errno));
        return EXIT_USAGE;
    }
    if (!to_output && !S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "tarnwick: %s: not a directory\n", dir.c_str());
        return EXIT_USAGE;
    }
    auto image = OpenImage::open_plusd(cl.operands[0], options);
    if (!image)
        return EXIT_USAGE;
    Patterns patterns({cl.operands.begin() + 1, cl.operands.end()});
    // A tape and a picture take kinds that have no other PC form.
    const bool any_kind = to_tape || each_tape || form == PcForm::Png;
    Selection chosen = select_by_patterns(*image, any_kind ? SELECT_PACK : SELECT_TO_PC, patterns,
                                          any_kind ? "file" : "file to copy",
                                          [&](const std::string &pattern) { return no_pc_form(*image, pattern); });
    if (chosen.error)
        return EXIT_FAILED;
    if (to_tape)
        return get_tap(*image, chosen.files, cl.value("tap"), cl.has("force")) && chosen.all_matched ? EXIT_DONE
                                                                                                    : EXIT_FAILED;
    if (to_output && chosen.files.size() > 1)
        return usage_error(cl, "'-d -' writes one file, and " + std::to_string(chosen.files.size()) + " match");

    Volume &v = image->vol();
    CliInteraction &ui = image->ui();
    bool failed = !chosen.all_matched;
    // The PC files kept by --no-clobber, told once at the end.
    unsigned kept = 0;
    // The PC names given so far: two +D names may give one (a '/' made
    // '_'), and --force must not let the second replace the first.
    std::set<std::string> given;
    for (const file_info &f : chosen.files) {
        ui.set_file(trimmed_name(f.filename));
        ToPc to;
        if (!each_tape && !settle(f.filetype, form, to)) {
            ui.say("a " + type_word(f.filetype) + " file cannot be got as " + cl.value("as"));
            failed = true;
            continue;
        }
        const std::string name =
            pc_file_name(trimmed_name(f.filename), each_tape ? ".tap" : lower_extension(form_extension(to.form.form)));
        if (!given.insert(name).second) {
            ui.say("its PC name '" + name + "' is that of a file copied before");
            failed = true;
            continue;
        }
        to.outfile = dir + "/" + name;
        to.shown = to.outfile;
        to.replace = force;
        to.keep_partial = false;
        if (!to_output && !force) {
            if (::lstat(to.outfile.c_str(), &st) == 0) {
                if (keep) {
                    ++kept;
                    continue;
                }
                ui.say(to.outfile + ": the file exists (--force replaces it)");
                failed = true;
                continue;
            }
            to.absent = errno == ENOENT;
        }
        if (each_tape) {
            const unsigned entries[] = {f.filenumber};
            const TapeExported tape = export_tap(v, entries);
            for (const TapeRefused &r : tape.refused)
                ui.say(refusal_words(r.reason, f.filetype));
            if (tape.failed || tape.bytes.empty() || !write_whole(ui, to_output ? "-" : to.outfile, tape.bytes, force)) {
                failed = true;
                if (ui.drive_failed())
                    break;
            }
            continue;
        }
        FileEntry entry;
        if (stat_file(v, f.filenumber, entry)) {
            failed = true;
            if (ui.drive_failed())
                break;
            continue;
        }
        // A picture, and a file for standard output, are made whole in
        // memory before a byte of them is written.
        const bool png = form == PcForm::Png;
        std::optional<Progress> progress;
        if (!png)
            progress.emplace(image->path(), trimmed_name(f.filename));
        const auto figure = [&](unsigned percent) { progress->show(percent); };
        if (to_output || png) {
            std::vector<uint8_t> bytes;
            const ExportResult r = export_file(v, entry, to.form, bytes, png ? std::function<void(unsigned)>{} : figure);
            if (r == ExportResult::NoForm && png)
                ui.say("no screen to get as png (a code file of 6912 bytes, a screen file or a 48K or 128K "
                       "snapshot has one)");
            if (r == ExportResult::Exported && progress)
                progress->show(100);
            if (r != ExportResult::Exported || !write_whole(ui, to_output ? "-" : to.outfile, bytes, force)) {
                failed = true;
                if (ui.drive_failed())
                    break;
            } else {
                ui.done(to_output ? "copied to standard output" : "copied to " + to.outfile);
            }
            continue;
        }
        ToPcProgress steps;
        steps.figure = figure;
        if (copy_file_to_pc(v, entry, to, steps) != ToPcResult::Copied) {
            failed = true;
            if (ui.drive_failed())
                break;
        } else {
            ui.done("copied to " + to.outfile);
        }
    }
    ui.set_file("");
    if (kept)
        ui.say(std::to_string(kept) + (kept == 1 ? " file" : " files") +
               " kept: the PC already has a file of its name (--no-clobber)");
    return failed ? EXIT_FAILED : EXIT_DONE;
}
