// tarnwick put: PC files copied onto the disk as menu 3 copies them, with
// the details given as options instead of asked.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "cli/commands.h"
#include "formats/basic.h"
#include "formats/kinds.h"
#include "ops/store_choice.h"
#include "ops/target_scan.h"
#include "platform/pc_source.h"

namespace {

// Standard input read to its end into an unnamed temporary file, rewound;
// nullptr with errno set when it cannot be (EFBIG past 16 MB, more than
// an opentype file holds).
FILE *read_standard_input(long long &size)
{
    constexpr long long MOST = 0xFFFFFF;
    FILE *copy = std::tmpfile();
    if (!copy)
        return nullptr;
    char block[65536];
    size = 0;
    for (size_t n; (n = std::fread(block, 1, sizeof block, stdin)) > 0;) {
        size += static_cast<long long>(n);
        if (size > MOST || std::fwrite(block, 1, n, copy) != n) {
            const int error = size > MOST ? EFBIG : errno;
            std::fclose(copy);
            errno = error;
            return nullptr;
        }
    }
    const int error = std::ferror(stdin) ? errno : 0;
    if (error || std::fflush(copy) != 0) {
        std::fclose(copy);
        errno = error ? error : EIO;
        return nullptr;
    }
    std::rewind(copy);
    return copy;
}

bool as_of_word(const std::string &word, StoreAs &as)
{
    static const WordValue<StoreAs> kinds[] = {{"auto", StoreAs::Auto},
                                               {"basic", StoreAs::Basic},
                                               {"listing", StoreAs::Listing},
                                               {"code", StoreAs::Code},
                                               {"opentype", StoreAs::Opentype},
                                               {"snapshot", StoreAs::Snapshot}};
    return value_of_word(kinds, word, as);
}

// The +D names given so far in one run, each with what took it: the PC
// file, and for a file of a tape the block too.
struct Taker {
    std::string path;
    unsigned block = 0; // 0: the PC file itself
};
using TakenNames = RunNames<Taker>;

// What took a name, as the refusal of a later file names it: "block N"
// when it is the same tape's.
std::string taker_words(const Taker &t, const std::string &path)
{
    if (t.block == 0)
        return t.path;
    const std::string block = "block " + std::to_string(t.block);
    return t.path == path ? block : t.path + " " + block;
}

// A name for a file whose +D name `ten` an earlier file of the run took:
// the name with "~2", "~3", ... at its end (cut to make room), the first
// that no file of the run took and no file on the disk has; "" when the
// directory cannot be read (reported).
std::string distinct_name(Volume &v, const TakenNames &taken, const std::string &ten)
{
    const std::string base = trimmed_name(ten.c_str());
    for (unsigned n = 2;; ++n) {
        const std::string suffix = "~" + std::to_string(n);
        const std::string candidate =
            ten_of(base.substr(0, std::min(base.size(), entry::NAME_LEN - suffix.size())) + suffix);
        if (taken.taker(candidate))
            continue;
        FileEntry on_disk;
        if (find_file(v, candidate.c_str(), on_disk))
            return "";
        if (on_disk.number == 0)
            return candidate;
    }
}

// A tape's files onto the disk, each under its tape name; a progress
// figure for each file it makes, a line for each block copied as code or
// not copied, and one for the blocks skipped. `base` is the PC file's name
// without its directory. False when a file was not stored; `stop` when the
// disk failed.
bool put_tape(OpenImage &image, const std::string &path, const std::string &base, PcKind tape, FILE *source,
              TakenNames &taken, bool &stop)
{
    CliInteraction &ui = image.ui();
    StorePlan plan;
    plan.kind = tape;
    plan.tape_name = base.substr(0, base.rfind('.'));
    std::unique_ptr<Progress> progress;
    TapeImportSteps &steps = plan.tape;
    // The reports of the blocks name the tape; those of writing a file,
    // the tape and the file.
    ui.set_tape(path);
    steps.admit = [&](std::string &name, unsigned block) {
        ui.set_file(path);
        const std::string shown = "block " + std::to_string(block) + ": its +D name '" + trimmed_name(name.c_str());
        if (has_wildcard(name)) {
            ui.say(shown + "' would stand for other names: not copied");
            return false;
        }
        if (const Taker *earlier = taken.taker(name)) {
            const std::string other = distinct_name(image.vol(), taken, name);
            if (other.empty())
                return false;
            ui.say(shown + "' is that of " + taker_words(*earlier, path) + ": stored as '" +
                   trimmed_name(other.c_str()) + "'");
            name = other;
        }
        taken.take(name, {path, block});
        ui.set_file(path + ": " + trimmed_name(name.c_str()));
        return true;
    };
    steps.copying = [&](const std::string &name) {
        progress = std::make_unique<Progress>(image.path(), path + ": " + trimmed_name(name.c_str()));
    };
    steps.figure = [&](unsigned percent) { progress->show(percent); };
    steps.written = [&] {
        progress->show(100);
        progress.reset();
    };
    const StoredPcFile stored = store_pc_file(image.vol(), source, 0, nullptr, plan);
    const TapeImported &done = stored.tape;
    progress.reset();
    ui.set_tape("");
    ui.set_file(path);
    if (stored.unread) {
        ui.say(std::strerror(errno));
        return false;
    }
    if (done.skipped)
        ui.say(std::to_string(done.skipped) + (done.skipped == 1 ? " block" : " blocks") +
               " a ROM loader cannot read skipped");
    stop = done.failed;
    return !done.failed && done.not_stored == 0 && done.declined == 0;
}

} // namespace

int cmd_put(const CommandLine &cl)
{
    ImageOptions options;
    if (!read_image_options(cl, options))
        return EXIT_USAGE;
    StoreAs as = StoreAs::Auto;
    if (cl.has("as") && !as_of_word(cl.value("as"), as))
        return usage_error(cl, "--as wants auto, basic, listing, code, opentype or snapshot, not '" + cl.value("as") + "'");
    unsigned long start = 0, auto_run = 0;
    if (cl.has("start") && !parse_number(cl.value("start"), 0, 65535, start))
        return usage_error(cl, "--start wants an address from 0 to 65535, not '" + cl.value("start") + "'");
    if (cl.has("autorun") && !parse_number(cl.value("autorun"), 0, 65535, auto_run))
        return usage_error(cl, "--autorun wants a line (or a code value) from 0 to 65535, not '" +
                                   cl.value("autorun") + "'");
    const std::string given_name = cl.value("name");
    if (cl.has("name") && (given_name.empty() || given_name.size() > entry::NAME_LEN))
        return usage_error(cl, "--name wants 1 to 10 characters, not '" + given_name + "'");
    if (!operands_are(cl, Operands::ImageAndFiles))
        return EXIT_USAGE;
    if (cl.has("name") && cl.operands.size() > 2)
        return usage_error(cl, "--name names one file only");
    for (auto path = cl.operands.begin() + 1; path != cl.operands.end(); ++path)
        if (*path == "-" && !cl.has("name"))
            return usage_error(cl, "'-' (standard input) needs --name");
    auto image = OpenImage::open_plusd(cl.operands[0], options, cl.has("force"));
    if (!image)
        return EXIT_USAGE;

    Volume &v = image->vol();
    CliInteraction &ui = image->ui();
    // The +D names given so far, and the files that took them.
    TakenNames taken;
    bool failed = false;
    for (auto path = cl.operands.begin() + 1; path != cl.operands.end(); ++path) {
        ui.set_file(*path == "-" ? "standard input" : *path);
        long long file_size;
        bool regular;
        // "-" is standard input, read whole first (a pipe has no size),
        // known by the name --name gives it.
        const bool from_input = *path == "-";
        PcSource source(from_input ? read_standard_input(file_size) : open_pc_input(path->c_str(), file_size, regular),
                        file_size);
        if (!source) {
            ui.say(from_input || regular ? std::strerror(errno) : "not a regular file");
            failed = true;
            continue;
        }
        const std::string base = from_input ? given_name : path->substr(path->find_last_of('/') + 1);
        const PcKind identified = identify(base, static_cast<uint64_t>(file_size));
        const StoreAs kind = settle_store_as(as, identified);
        // A file the disk is too full for stops only that file: the
        // others may still fit. Any other failure stops the command.
        const unsigned fulls = ui.full_disks();
        if (kind == StoreAs::Tape) {
            if (cl.has("name")) {
                ui.say("a tape names its own files (--name cannot)");
                failed = true;
                continue;
            }
            bool stop = false;
            if (!put_tape(*image, *path, base, identified, source.get(), taken, stop))
                failed = true;
            if (stop && ui.full_disks() == fulls)
                break;
            continue;
        }
        std::string name = ten_of(cl.has("name") ? given_name : stored_name(base, kind));
        if (has_wildcard(name)) {
            ui.say(std::string(WILDCARD_REFUSAL) + " (--name gives another)");
            failed = true;
            continue;
        }
        if (const Taker *earlier = taken.taker(name)) {
            const std::string other = distinct_name(v, taken, name);
            if (other.empty()) {
                failed = true;
                break;
            }
            ui.say("its +D name '" + trimmed_name(name.c_str()) + "' is that of " + taker_words(*earlier, *path) +
                   ": stored as '" + trimmed_name(other.c_str()) + "'");
            name = other;
        }
        const uint32_t size = static_cast<uint32_t>(file_size);
        if (file_size > 65535 && store_has_header(kind)) {
            ui.say("longer than the 65535 bytes a file header can hold (opentype can)");
            failed = true;
            continue;
        }

        Target target;
        ScanResult scan = target_scan(v, name.c_str(), target, {});
        if (scan == ScanResult::Failed) {
            failed = true;
            break;
        }
        if (scan == ScanResult::Declined) {
            failed = true;
            continue;
        }
        if (!target.entry) {
            ui.say("no free directory entry");
            failed = true;
            continue;
        }
        taken.take(name, {*path, 0});
        Progress progress(image->path(), *path);
        StoreOptions given;
        if (cl.has("start"))
            given.start = static_cast<uint16_t>(start);
        if (cl.has("autorun"))
            given.auto_run = static_cast<uint16_t>(auto_run);
        given.text = cl.has("text");
        StorePlan plan = store_plan(base, static_cast<uint64_t>(file_size), kind, identified, given);
        plan.target = target;
        plan.snapshot.figure = [&](unsigned percent) { progress.show(percent); };
        plan.snapshot.written = [&] { progress.show(100); };
        plan.steps.figure = [&](unsigned percent) { progress.show(percent); };
        plan.steps.written = [&] { progress.show(100); };
        const StoreResult r = store_pc_file(v, source.get(), size, name.c_str(), plan).result;
        if (r != StoreResult::Stored)
            failed = true;
        else
            ui.done("stored as " + trimmed_name(name.c_str()));
        if (r == StoreResult::Failed && ui.full_disks() == fulls)
            break;
    }
    ui.set_file("");
    if (!image->save())
        failed = true;
    return failed ? EXIT_FAILED : EXIT_DONE;
}
