// tarnwick new: a blank formatted image of the kind its name gives.
#include <sys/stat.h>

#include <cstdio>

#include "cli/commands.h"
#include "platform/disk_image.h"

// Settles the disk's shape from the options, then makes one formatted image at the path given. Bad
// figures, and a directory size that does not fit the tracks and sides, are turned away as usage
// errors before the path is looked at. The directory size serves that check alone and is not
// handed on to create_formatted_image.
int cmd_new(const CommandLine &cl)
{
    unsigned long tracks = 80, sides = 2, dir_tracks = 4;
    // The range alone would let 60 through, so the two sizes are tested for as well.
    if (cl.has("tracks") && (!parse_number(cl.value("tracks"), 40, 80, tracks) || (tracks != 40 && tracks != 80)))
        return usage_error(cl, "--tracks wants 80 or 40, not '" + cl.value("tracks") + "'");
    if (cl.has("sides") && !parse_number(cl.value("sides"), 1, 2, sides))
        return usage_error(cl, "--sides wants 2 or 1, not '" + cl.value("sides") + "'");
    if (cl.has("dir-tracks") && !parse_number(cl.value("dir-tracks"), 1, 79, dir_tracks))
        return usage_error(cl, "--dir-tracks wants a number of tracks from 1 to 79, not '" + cl.value("dir-tracks") +
                                   "'");
    // A blank disk reads the same whatever its directory size; the size
    // must still leave a data area that the maps can name.
    if (!capacity_ok(static_cast<int>(tracks), static_cast<int>(sides), static_cast<int>(dir_tracks)))
        return usage_error(cl, std::to_string(dir_tracks) + " directory tracks on " + std::to_string(tracks) +
                                   " tracks and " + std::to_string(sides) +
                                   " sides leave more data tracks than a file's map can name");
    if (!operands_are(cl, Operands::OneImage))
        return EXIT_USAGE;
    const std::string &path = cl.operands[0];
    const bool force = cl.has("force");
    struct stat st;
    // lstat does not follow a symbolic link, so a link that points nowhere also counts as a file
    // in the way. The same force goes to create_formatted_image below.
    if (!force && ::lstat(path.c_str(), &st) == 0) {
        std::fprintf(stderr, "tarnwick: %s: the file exists (--force replaces it)\n", path.c_str());
        return EXIT_FAILED;
    }
    std::string error;
    if (!create_formatted_image(path, cl.value("driver"), static_cast<int>(tracks), static_cast<int>(sides), force,
                                error)) {
        std::fprintf(stderr, "tarnwick: %s\n", error.c_str());
        return EXIT_FAILED;
    }
    return EXIT_DONE;
}
