// tarnwick rm: erases the files that the patterns name, as the utilities' erase does, without asking.
#include "cli/commands.h"
#include "ops/erase.h"

// The patterns are settled into a list before the first erasure, and the files are then erased one
// by one by directory number. A file that fails marks the exit status while the others go on; only
// a failed drive ends the loop. The image is saved in either case, after partial success too.
int cmd_rm(const CommandLine &cl)
{
    ImageOptions options;
    if (!read_image_options(cl, options) || !operands_are(cl, Operands::ImageAndFiles))
        return EXIT_USAGE;
    auto image = OpenImage::open_plusd(cl.operands[0], options);
    if (!image)
        return EXIT_USAGE;
    Patterns patterns({cl.operands.begin() + 1, cl.operands.end()});
    Selection chosen = select_by_patterns(*image, SELECT_ERASE, patterns, "file");
    bool failed = chosen.error || !chosen.all_matched;
    for (const file_info &f : chosen.files) {
        image->ui().set_file(trimmed_name(f.filename));
        if (erase_file(image->vol(), f.filenumber, [] { return true; }) != EraseResult::Erased)
            failed = true;
        else
            image->ui().done("erased");
        if (image->ui().drive_failed())
            break;
    }
    image->ui().set_file("");
    if (!image->save())
        failed = true;
    return failed ? EXIT_FAILED : EXIT_DONE;
}
