// tarnwick ls: one line a file (or a JSON object), with -l the erased
// entries and a mark on the files get can show as PNG, and the free space;
// several images each under its name; a disk formatted for another system
// is named as such on standard error.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/listing.h"
#include "ops/list.h"
#include "ops/tape_files.h"
#include "platform/disk_image.h"

namespace {

// Whether an operand after the first names an image rather than a
// pattern: a file there of an image's kind (or a drive).
bool names_image(const std::string &operand)
{
    struct stat st;
    if (::stat(operand.c_str(), &st) != 0)
        return false;
    return has_image_extension(operand) || operand.rfind("/dev/", 0) == 0;
}

// The listing of one image; its exit status.
int list_image(const std::string &path, const ImageOptions &options, const std::vector<std::string> &patterns_given,
               bool all, bool json, bool in_list)
{
    auto image = OpenImage::open_plusd(path, options);
    if (!image) {
        if (json && in_list)
            std::printf("{\"image\": %s, \"error\": true}", json_string(path).c_str());
        return EXIT_USAGE;
    }
    Patterns patterns(patterns_given);
    Listing listing;
    if (json)
        std::printf("{\"image\": %s, \"files\": ", json_string(path).c_str());
    {
        FileListing out(json, "");
        listing = list_directory(image->vol(), [&](const ListedEntry &entry) {
            if ((entry.info.filetype != 0 || all) && patterns.wanted(entry.info.filename))
                out.add(entry, all && screen_by_entry(entry.info.filetype, entry.info.length, entry.sectors));
        });
    }
    if (listing.error) {
        if (json)
            std::fputs("}", stdout);
        return EXIT_FAILED;
    }
    // A disk formatted for another system lists as empty; say why.
    if (listing.foreign_blank)
        image->ui().say("not formatted for +D/DISCiPLE (its directory is all 0xE5)");
    if (json)
        std::printf(", \"free_kbytes\": %u}", listing.free_kbytes);
    else
        std::printf("%u free Kbytes\n", listing.free_kbytes);
    return patterns.all_matched(image->ui(), "file") ? EXIT_DONE : EXIT_FAILED;
}

} // namespace

int cmd_ls(const CommandLine &cl)
{
    ImageOptions options(OpenFor::Reading);
    if (!read_image_options(cl, options))
        return EXIT_USAGE;
    if (cl.operands.empty())
        return usage_error(cl, "which image?");
    const bool all = cl.has("long"), json = cl.has("json");
    size_t images = 1;
    while (images < cl.operands.size() && names_image(cl.operands[images]))
        ++images;
    const std::vector<std::string> patterns(cl.operands.begin() + static_cast<long>(images), cl.operands.end());

    // As mdir lists several drives: each image under its name, a blank
    // line between them; the worst status of them all.
    int status = EXIT_DONE;
    if (json && images > 1)
        std::fputs("[", stdout);
    for (size_t i = 0; i < images; ++i) {
        const std::string &path = cl.operands[i];
        if (images > 1) {
            if (json)
                std::fputs(i ? ",\n" : "\n", stdout);
            else
                std::printf("%s%s:\n", i ? "\n" : "", path.c_str());
        }
        const int one = list_image(path, options, patterns, all, json, images > 1);
        if (json && images == 1 && one != EXIT_USAGE)
            std::fputs("\n", stdout);
        if (one > status)
            status = one;
    }
    if (json && images > 1)
        std::fputs("\n]\n", stdout);
    return status;
}
