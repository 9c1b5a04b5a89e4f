// tarnwick ls: one line a file (or a JSON array), with -l the erased
// entries, the free space and a mark on the files get can show as PNG;
// a disk formatted for another system is named as such on standard error.
#include <cstdio>

#include "cli/commands.h"
#include "cli/listing.h"
#include "ops/list.h"
#include "ops/tape_files.h"

int cmd_ls(const CommandLine &cl)
{
    ImageOptions options;
    if (!read_image_options(cl, options))
        return EXIT_USAGE;
    if (cl.operands.empty())
        return usage_error(cl, "which image?");
    const bool all = cl.has("long"), json = cl.has("json");
    auto image = OpenImage::open_plusd(cl.operands[0], options);
    if (!image)
        return EXIT_USAGE;
    Patterns patterns({cl.operands.begin() + 1, cl.operands.end()});

    Listing listing;
    {
        FileListing out(json);
        listing = list_directory(image->vol(), [&](const ListedEntry &entry) {
            if ((entry.info.filetype != 0 || all) && patterns.wanted(entry.info.filename))
                out.add(entry, all && screen_by_entry(entry.info.filetype, entry.info.length, entry.sectors));
        });
    }
    if (listing.error)
        return EXIT_FAILED;
    // A disk formatted for another system lists as empty; say why.
    if (listing.foreign_blank)
        image->ui().say("not formatted for +D/DISCiPLE (its directory is all 0xE5)");
    if (all && !json)
        std::printf("%u free Kbytes\n", listing.free_kbytes);
    return patterns.all_matched(image->ui(), "file") ? EXIT_DONE : EXIT_FAILED;
}
