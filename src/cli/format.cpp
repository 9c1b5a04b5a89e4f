// tarnwick format: formats and verifies every track side of an existing image.
#include "cli/commands.h"
#include "ops/format.h"

int cmd_format(const CommandLine &cl)
{
    ImageOptions options;
    if (!read_image_options(cl, options) || !operands_are(cl, Operands::OneImage))
        return EXIT_USAGE;
    auto image = OpenImage::open(cl.operands[0], options);
    if (!image)
        return EXIT_USAGE;
    // As the utilities menu does, an MS-DOS disk is formatted too.
    bool failed;
    {
        const Geometry &g = image->vol().geo;
        Progress progress(image->path(), "formatting");
        failed = static_cast<bool>(format_disk(image->vol(), [&](const FormatProgress &p) {
            progress.show((p.track * g.sides + p.head) * 100u / (g.tracks * g.sides));
        }));
        if (!failed)
            progress.show(100);
    }
    if (!image->save())
        failed = true;
    return failed ? EXIT_FAILED : EXIT_DONE;
}
