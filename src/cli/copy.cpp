// tarnwick copy: files of one disk (those the patterns name, or all)
// copied onto another, both open at once, as menu 4 copies them.
#include <cstdio>

#include "cli/commands.h"
#include "ops/copy_disk.h"
#include "platform/disk_image.h"

// Copies run in stages: the source is opened for reading and the target for writing, the patterns
// pick entries from the source's directory, the target's names screen them, and copy_disk then
// moves the admitted ones in a single call. An image that cannot be opened ends the command with
// EXIT_USAGE. Later failures give EXIT_FAILED, though a refused file does not stop the others.
int cmd_copy(const CommandLine &cl)
{
    ImageOptions options;
    if (!read_image_options(cl, options))
        return EXIT_USAGE;
    if (cl.operands.size() < 2)
        return usage_error(cl, "which disks, from and to?");
    const std::string &from_path = cl.operands[0], &to_path = cl.operands[1];
    const bool force = cl.has("force");
    if (same_file(from_path, to_path)) {
        std::fprintf(stderr, "tarnwick: %s: the same disk as %s\n", to_path.c_str(), from_path.c_str());
        return EXIT_USAGE;
    }
    ImageOptions reading = options; // the source is only read
    reading.purpose = OpenFor::Reading;
    auto from = OpenImage::open_plusd(from_path, reading);
    if (!from)
        return EXIT_USAGE;
    auto to = OpenImage::open_plusd(to_path, options, force);
    if (!to)
        return EXIT_USAGE;

    Patterns patterns({cl.operands.begin() + 2, cl.operands.end()});
    Selection chosen = select_by_patterns(*from, SELECT_DISK_COPY, patterns, "file");
    // A pattern without a match spoils only the exit status: given two patterns of which one
    // matches, its files are still copied and the command ends with 1.
    bool failed = chosen.error || !chosen.all_matched;
    TargetNames names(*to, force);
    if (chosen.error || !names.read())
        return EXIT_FAILED;
    // The files the target refuses are refused before anything is written.
    std::vector<const file_info *> files;
    for (const file_info &f : chosen.files) {
        if (!names.admit(std::string(f.filename, entry::NAME_LEN))) {
            failed = true;
            continue;
        }
        // These pointers lead into chosen.files, which must stay unchanged until the copy ends.
        files.push_back(&f);
    }
    to->ui().set_file("");
    if (!files.empty()) {
        std::vector<unsigned> entries;
        for (const file_info *f : files)
            entries.push_back(f->filenumber);
        CopyProgress progress;
        // `i` counts within `entries`, which was filled in the order of `files`, so one index
        // serves both.
        progress.file_started = [&](size_t i) {
            from->ui().set_file(trimmed_name(files[i]->filename));
            to->ui().set_file(trimmed_name(files[i]->filename));
        };
        progress.save.done = [&] { to->ui().done("copied"); };
        if (copy_disk(from->vol(), to->vol(), entries, progress) != CopyResult::Done)
            failed = true;
    }
    // Saved even after a failed copy, so that files already written are kept.
    if (!to->save())
        failed = true;
    return failed ? EXIT_FAILED : EXIT_DONE;
}
