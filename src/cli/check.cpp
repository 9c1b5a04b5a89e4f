// tarnwick check: the integrity check of every file in use, faults on standard error, one summary line.
#include <cstdio>

#include "cli/commands.h"
#include "ops/check.h"

namespace {

// The words for a fault; "" for a finding that is none.
std::string fault_text(const CheckFinding &f)
{
    // There is no default label: each kind handled here is named, so a compiler that warns about
    // unhandled enum values can point at this switch when Finding grows. Such a new kind would
    // reach the return after the switch and be told as an empty message.
    switch (f.what) {
    case Finding::TypeMismatch: return "the file type and the type byte of its header differ";
    case Finding::SharesSectors: return "shares sectors with '" + trimmed_name(f.name.c_str()) + "'";
    case Finding::ChainMissing: return "the sector chain ends before the sector count is reached";
    case Finding::ChainBadTrack: return "impossible track number " + std::to_string(f.value) + " in the sector chain";
    case Finding::ChainBadSector: return "impossible sector number " + std::to_string(f.value) + " in the sector chain";
    case Finding::ChainNotInMap: return "a sector of the chain is not in the file's map, or comes twice";
    case Finding::ChainTooLong: return "the sector chain runs on past the sector count";
    case Finding::MapNotCovered: return "the file's map names sectors that the chain never reaches";
    case Finding::HeaderMismatch: return "the header in the entry differs from the first 9 bytes of the data";
    // What get would say of the file, and why.
    case Finding::FileHeaderDisagrees: return "its file header disagrees with its type or length: it cannot go on a tape";
    // CliInteraction::reason supplies the words for this case and the next two, so that wording
    // has to be changed there; only the bracketed details are added here.
    case Finding::LengthPastChain:
        return CliInteraction::reason({Problem::ChainEnded}) + " (its length is " + std::to_string(f.value) +
               " bytes)";
    case Finding::LinePastProgram:
        return CliInteraction::reason({Problem::EndOfFile}) + " (a BASIC line runs past the end of the program)";
    case Finding::ListingLineNumber: return CliInteraction::reason({Problem::ListingLineNumber, f.value});
    case Finding::SharingScan:
    case Finding::SectorsIntact:
    case Finding::ChainIntact: return "";
    }
    return "";
}

} // namespace

// Bad arguments and an image that does not open both end as EXIT_USAGE, before any file is looked
// at; a selection that fails ends as EXIT_FAILED without a summary line.
int cmd_check(const CommandLine &cl)
{
    ImageOptions options(OpenFor::Reading);
    if (!read_image_options(cl, options) || !operands_are(cl, Operands::OneImage))
        return EXIT_USAGE;
    auto image = OpenImage::open_plusd(cl.operands[0], options);
    if (!image)
        return EXIT_USAGE;
    Patterns every({});
    // The pattern list is empty because the command takes no PATTERN operands, only the one image.
    Selection files = select_by_patterns(*image, SELECT_ERASE, every, "file");
    if (files.error)
        return EXIT_FAILED;
    unsigned damaged = 0, checked = 0;
    DiskCheck disk(image->vol(), CheckScope::WhatGetNeeds);
    for (const file_info &f : files.files) {
        CliInteraction &ui = image->ui();
        ui.set_file(trimmed_name(f.filename));
        // The lambda runs for each finding the check hands over and passes on only the faults, so
        // one file may give several lines. The file's name has to be set on ui before this call,
        // since the messages do not carry it.
        CheckResult r = disk.check(f.filenumber, [&](const CheckFinding &finding) {
            if (is_fault(finding.what))
                ui.say(fault_text(finding));
        });
        // Counted before the drive test below, so the file at which the drive failed is included
        // in the total.
        ++checked;
        if (!r.intact())
            ++damaged;
        if (ui.drive_failed())
            break;
    }
    image->ui().set_file("");
    std::printf("%u file%s checked, %u damaged\n", checked, checked == 1 ? "" : "s", damaged);
    // The second test catches a loop that stopped early. With 5 files selected and a drive failure
    // at the third, checked is 3, and 3 < 5 gives EXIT_FAILED even when damaged is 0.
    return damaged || checked < files.files.size() ? EXIT_FAILED : EXIT_DONE;
}
