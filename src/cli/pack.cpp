// tarnwick pack: the files that the patterns name packed into an archive
// on the PC, as menu 5 packs them; the archive appears only when whole.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "cli/commands.h"
#include "ops/archive_file.h"
#include "ops/pack.h"

// The operands are checked first, then the image is opened for reading and the files are chosen,
// and only then is the archive's sink opened, so an earlier refusal creates no output. The chosen
// files go to pack_archive as directory numbers, and closing the sink is the last step that can
// fail. A pattern that matched nothing does not keep the other files from being packed, but the
// exit status is then EXIT_FAILED.
int cmd_pack(const CommandLine &cl)
{
    ImageOptions options(OpenFor::Reading);
    if (!read_image_options(cl, options))
        return EXIT_USAGE;
    if (cl.operands.size() < 3)
        return usage_error(cl, cl.operands.size() < 2 ? "which image and archive?" : "which files?");
    const std::string &archive = cl.operands[1];
    const bool force = cl.has("force");
    auto image = OpenImage::open_plusd(cl.operands[0], options);
    if (!image)
        return EXIT_USAGE;
    struct stat st;
    // lstat looks at a symbolic link itself, so a link whose target is gone also counts as an
    // existing file.
    if (!force && ::lstat(archive.c_str(), &st) == 0) {
        std::fprintf(stderr, "tarnwick: %s: the file exists (--force replaces it)\n", archive.c_str());
        return EXIT_FAILED;
    }
    Patterns patterns({cl.operands.begin() + 2, cl.operands.end()});
    Selection chosen = select_by_patterns(*image, SELECT_PACK, patterns, "file");
    if (chosen.error || chosen.files.empty())
        return EXIT_FAILED;

    std::unique_ptr<uint8_t[]> blocks(new (std::nothrow) uint8_t[BLOCK_BUFFER]);
    FileSink out(archive);
    // The nothrow allocation gives null on failure, reported here as ENOMEM in the same form as a
    // sink that did not open.
    if (!blocks || !out.is_open()) {
        const int error = blocks ? out.error_number() : ENOMEM;
        std::fprintf(stderr, "tarnwick: %s: %s\n", archive.c_str(), std::strerror(error));
        return EXIT_FAILED;
    }
    std::vector<unsigned> entries;
    for (const file_info &f : chosen.files)
        entries.push_back(f.filenumber);
    CliInteraction &ui = image->ui();
    PackProgress progress;
    progress.file_started = [&](size_t i) { ui.set_file(trimmed_name(chosen.files[i].filename)); };
    progress.file_done = [&] { ui.done("packed into " + archive); };
    if (pack_archive(image->vol(), out, archive, blocks.get(), entries, PLAIN, progress) != PackResult::Done)
        return EXIT_FAILED;
    if (!out.close(force)) {
        std::fprintf(stderr, "tarnwick: %s: %s\n", archive.c_str(), std::strerror(out.error_number()));
        return EXIT_FAILED;
    }
    return chosen.all_matched ? EXIT_DONE : EXIT_FAILED;
}
