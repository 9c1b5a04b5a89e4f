// tarnwick unpack: the files of a packed archive (those the patterns name)
// put on the disk, as menu 6 puts them.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/commands.h"
#include "ops/archive_file.h"
#include "ops/unpack.h"
#include "ops/view.h"

int cmd_unpack(const CommandLine &cl)
{
    ImageOptions options;
    if (!read_image_options(cl, options))
        return EXIT_USAGE;
    if (cl.operands.size() < 2)
        return usage_error(cl, cl.operands.empty() ? "which image and archive?" : "which archive?");
    const std::string &archive = cl.operands[1];
    // The archive is opened first, before the image is locked.
    FileSource in(open_archive_input(archive));
    if (!in.is_open())
        return EXIT_USAGE;
    const bool force = cl.has("force");
    auto image = OpenImage::open_plusd(cl.operands[0], options, force);
    if (!image)
        return EXIT_USAGE;
    CliInteraction &ui = image->ui();
    ui.set_archive(archive);
    TargetNames names(*image, force);
    if (!names.read())
        return EXIT_FAILED;

    // The records the patterns name; those the disk refuses are refused
    // before anything is written.
    Patterns patterns({cl.operands.begin() + 2, cl.operands.end()});
    ArchiveContents contents = view_archive(in);
    if (contents.outcome == ArchiveContents::Outcome::UnknownFlag) {
        ui.say_of_archive("not a packed archive (its first byte is neither 0 nor 1)");
        return EXIT_USAGE;
    }
    std::vector<bool> wanted;
    bool failed = false;
    for (const RecordHeader &head : contents.records) {
        bool take = patterns.wanted(reinterpret_cast<const char *>(head.bytes + record::NAME));
        if (take && !names.admit(head.name())) {
            take = false;
            failed = true;
        }
        wanted.push_back(take);
    }
    ui.set_file("");
    if (!patterns.all_matched(ui, "file", true))
        failed = true;
    // The archive is read twice: a pipe cannot be.
    if (!in.seek(0)) {
        ui.say_of_archive(std::string("cannot be read again from its start: ") + std::strerror(errno));
        return EXIT_FAILED;
    }

    // Each record's faults name it; those between records name none.
    size_t record = 0;
    UnpackProgress progress;
    progress.save.done = [&] {
        ui.done("unpacked");
        ui.set_file("");
    };
    UnpackResult r = unpack_archive(
        image->vol(), in,
        [&](const RecordHeader &head) {
            const bool take = record < wanted.size() && wanted[record++];
            ui.set_file(take ? trimmed_name(head.name().c_str()) : "");
            return take;
        },
        progress);
    ui.set_file("");
    if (r != UnpackResult::Done)
        failed = true;
    if (!image->save())
        failed = true;
    return failed ? EXIT_FAILED : EXIT_DONE;
}
