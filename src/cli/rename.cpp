// tarnwick rename: one file's name changed in its directory entry; its
// data, its header and the rest of its entry stay as they are.
#include <algorithm>
#include <iterator>

#include "cli/commands.h"
#include "core/files.h"

namespace {

// A +D name of 1 to 10 characters, padded with spaces.
bool padded(const std::string &name, char (&ten)[entry::NAME_LEN])
{
    if (name.empty() || name.size() > entry::NAME_LEN)
        return false;
    std::fill(std::begin(ten), std::end(ten), ' ');
    name.copy(ten, name.size());
    return true;
}

} // namespace

int cmd_rename(const CommandLine &cl)
{
    ImageOptions options;
    if (!read_image_options(cl, options))
        return EXIT_USAGE;
    if (cl.operands.size() != 3)
        return usage_error(cl, cl.operands.size() < 3 ? "an image, the old name and the new one" : "one file only");
    const std::string &old_name = cl.operands[1], &new_name = cl.operands[2];
    char old_ten[entry::NAME_LEN], new_ten[entry::NAME_LEN];
    if (!padded(new_name, new_ten))
        return usage_error(cl, "a +D name has 1 to 10 characters, not '" + new_name + "'");
    if (has_wildcard(new_name))
        return usage_error(cl, std::string(WILDCARD_REFUSAL) + ": '" + new_name + "'");
    auto image = OpenImage::open_plusd(cl.operands[0], options);
    if (!image)
        return EXIT_USAGE;
    CliInteraction &ui = image->ui();
    ui.set_file(old_name);
    const RenameResult r =
        padded(old_name, old_ten) ? rename_file(image->vol(), old_ten, new_ten) : RenameResult::NoFile;
    switch (r) {
    case RenameResult::Renamed: return image->save() ? EXIT_DONE : EXIT_FAILED;
    case RenameResult::NoFile: ui.say("no such file"); break;
    case RenameResult::NameInUse: ui.say("'" + new_name + "' is the name of another file"); break;
    case RenameResult::Pattern: ui.say(WILDCARD_REFUSAL); break;
    case RenameResult::Failed: break;
    }
    return EXIT_FAILED;
}
