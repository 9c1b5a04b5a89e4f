// Opening the image of a command on one file, finding that file by its
// name, and reading its data.
#include "cli/one_file.h"

#include <span>

#include "ops/read_file.h"

namespace {

// The file's data, after the 9-byte header of the kinds that have one;
// false when they could not be read whole (reported).
bool read_data(OneFile &one)
{
    DiskFile f;
    if (read_entry_file(one.image->vol(), one.file.bytes.data(), f) != ReadResult::Read)
        return false;
    const std::span<const uint8_t> body = f.body();
    one.data.assign(body.begin(), body.end());
    return true;
}

} // namespace

int open_one_file(const CommandLine &cl, OneFile &one)
{
    ImageOptions options(OpenFor::Reading);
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
    std::vector<FileEntry> files;
    if (list_files(one.image->vol(), files, [&](const EntryView &e) {
            return e.in_use() && patterns.wanted(reinterpret_cast<const char *>(e.bytes() + entry::NAME));
        }))
        return EXIT_FAILED;
    if (!patterns.all_matched(one.image->ui(), "file"))
        return EXIT_FAILED;
    if (files.size() > 1) {
        one.image->ui().say(name + ": names " + std::to_string(files.size()) + " files, not one");
        return EXIT_FAILED;
    }
    one.file = files[0];
    one.image->ui().set_file(trimmed_name(one.file.name().c_str()));
    return read_data(one) ? EXIT_DONE : EXIT_FAILED;
}
