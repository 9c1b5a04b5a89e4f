// tarnwick rename: one file's name changed in its directory entry; its
// data, its header and the rest of its entry stay as they are.
#include "cli/commands.h"
#include "core/files.h"
#include "ops/store_choice.h"

namespace {

// A +D name has 1 to 10 characters.
bool fits(const std::string &name) { return !name.empty() && name.size() <= entry::NAME_LEN; }

} // namespace

int cmd_rename(const CommandLine &cl)
{
    ImageOptions options;
    if (!read_image_options(cl, options))
        return EXIT_USAGE;
    if (cl.operands.size() != 3)
        return usage_error(cl, cl.operands.size() < 3 ? "an image, the old name and the new one" : "one file only");
    const std::string &old_name = cl.operands[1], &new_name = cl.operands[2];
    if (!fits(new_name))
        return usage_error(cl, "a +D name has 1 to 10 characters, not '" + new_name + "'");
    if (has_wildcard(new_name))
        return usage_error(cl, std::string(WILDCARD_REFUSAL) + ": '" + new_name + "'");
    auto image = OpenImage::open_plusd(cl.operands[0], options);
    if (!image)
        return EXIT_USAGE;
    CliInteraction &ui = image->ui();
    ui.set_file(old_name);
    const RenameResult r =
        fits(old_name) ? rename_file(image->vol(), ten_of(old_name).c_str(), ten_of(new_name).c_str()) : RenameResult::NoFile;
    switch (r) {
    case RenameResult::Renamed: return image->save() ? EXIT_DONE : EXIT_FAILED;
    case RenameResult::NoFile: ui.say("no such file"); break;
    case RenameResult::NameInUse: ui.say("'" + new_name + "' is the name of another file"); break;
    case RenameResult::Pattern: ui.say(WILDCARD_REFUSAL); break;
    case RenameResult::Failed: break;
    }
    return EXIT_FAILED;
}
