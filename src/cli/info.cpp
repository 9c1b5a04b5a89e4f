// tarnwick info: the image's kind and geometry, its files and free space,
// and the directory tracks its files' maps and chains agree with, with a
// warning when those in use are not that count.
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "core/files.h"
#include "ops/dir_tracks.h"

// Gathers the figures from a volume opened only for reading, then prints them on standard output
// as one JSON object or as lines of text. The file list is read first, since both the file count
// and the directory track estimate come from it. A failed read ends the command before anything is
// printed. A disagreement about directory tracks is only a warning and leaves the exit status at
// EXIT_DONE.
int cmd_info(const CommandLine &cl)
{
    ImageOptions options(OpenFor::Reading);
    if (!read_image_options(cl, options) || !operands_are(cl, Operands::OneImage))
        return EXIT_USAGE;
    auto image = OpenImage::open_plusd(cl.operands[0], options);
    if (!image)
        return EXIT_USAGE;
    Volume &v = image->vol();
    std::vector<FileEntry> files;
    VolumeSpace space;
    if (list_files(v, files) || volume_space(v, space))
        return EXIT_FAILED;
    // Two sectors make a Kbyte and an odd one is dropped: 1561 free sectors give 780.
    const unsigned count = static_cast<unsigned>(files.size()), free_kbytes = static_cast<unsigned>(space.free_sectors / 2);
    const DirTracksAgreement agreed = agreed_dir_tracks(v, files);

    const std::string kind = v.bay().disk_in(v.drive)->kind();
    if (cl.has("json")) {
        // No agreed count is written as null, not 0, so that a reader cannot take it for a number
        // of tracks.
        std::printf("{\"kind\": \"%s\", \"tracks\": %u, \"sides\": %u, \"dir_tracks\": %u, \"files\": %u, "
                    "\"free_kbytes\": %u, \"agreed_dir_tracks\": %s, \"agreeing_files\": %u}\n",
                    kind.c_str(), v.geo.tracks, v.geo.sides, v.geo.dir_size, count, free_kbytes,
                    agreed.tracks ? std::to_string(agreed.tracks).c_str() : "null", agreed.agreeing);
    } else {
        std::printf("kind: %s\ntracks: %u\nsides: %u\ndirectory tracks: %u\nfiles: %u\nfree: %u Kbytes\n", kind.c_str(),
                    v.geo.tracks, v.geo.sides, v.geo.dir_size, count, free_kbytes);
        // Zero tracks means no agreed count; `told` then separates files that settled nothing from
        // having no file to judge by.
        if (agreed.tracks)
            std::printf("maps and chains agree with: %u directory tracks (%u of %u files)\n", agreed.tracks,
                        agreed.agreeing, agreed.told);
        else if (agreed.told)
            std::printf("maps and chains agree with: no count (none of %u files)\n", agreed.told);
        else
            std::printf("maps and chains agree with: no count (no file to tell by)\n");
    }
    // Goes to standard error, so the JSON stays whole. With 4 tracks in use and 3 of 5 files
    // agreeing on 6, it suggests --dir-tracks 6.
    if (agreed.tracks && agreed.tracks != v.geo.dir_size)
        image->ui().say("warning: the maps and chains of " + std::to_string(agreed.agreeing) + " of " +
                        std::to_string(agreed.told) + " files agree with " + std::to_string(agreed.tracks) +
                        " directory tracks, not the " + std::to_string(v.geo.dir_size) + " in use (--dir-tracks " +
                        std::to_string(agreed.tracks) + ")");
    return EXIT_DONE;
}
