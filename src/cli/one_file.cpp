// Opening the image of a command on one file, finding that file by its
// name, and reading its data.
#include "cli/one_file.h"

#include "formats/kinds.h"
#include "ops/read_file.h"

namespace {

// The file's data, after the 9-byte header of the kinds that have one;
// false when they could not be read whole (reported).
bool read_data(OneFile &one)
{
    const EntryView e = one.file.view();
    const uint32_t stored = stored_length(e);
    const uint32_t skip = kind_has_header(e.type()) ? std::min<uint32_t>(header::SIZE, stored) : 0;
    EntrySource source(one.image->vol(), one.file, skip, stored - skip, stored - skip);
    one.data.clear();
    uint8_t piece[SECTOR_DATA];
    while (source.left()) {
        const size_t n = source.next(piece, sizeof piece);
        if (n == 0)
            return false;
        one.data.insert(one.data.end(), piece, piece + n);
    }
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
