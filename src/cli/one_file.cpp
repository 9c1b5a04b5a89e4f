// Opening the image of a command on one file and finding that file by its name.
#include "cli/one_file.h"

int open_one_file(const CommandLine &cl, OneFile &one)
{
    ImageOptions options;
    if (!read_image_options(cl, options))
        return EXIT_USAGE;
    if (cl.operands.size() != 2)
        return usage_error(cl, cl.operands.empty()       ? "which image?"
                               : cl.operands.size() == 1 ? "which file?"
                                                         : "one file only");
    one.image = OpenImage::open_plusd(cl.operands[0], options);
    if (!one.image)
        return EXIT_USAGE;
    const std::string &name = cl.operands[1];
    Patterns patterns({name});
    Selection chosen = select_by_patterns(*one.image, SELECT_ERASE, patterns, "file");
    if (chosen.error || chosen.files.empty())
        return EXIT_FAILED;
    if (chosen.files.size() > 1) {
        one.image->ui().say(name + ": names " + std::to_string(chosen.files.size()) + " files, not one");
        return EXIT_FAILED;
    }
    one.file = chosen.files[0];
    one.image->ui().set_file(trimmed_name(one.file.filename));
    return EXIT_DONE;
}
