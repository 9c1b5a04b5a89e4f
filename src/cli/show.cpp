// tarnwick show: the screen of a SCREEN$ or a snapshot drawn in the
// terminal in coloured half blocks, as wide as the terminal or --width.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

#include "cli/commands.h"
#include "cli/one_file.h"
#include "formats/half_blocks.h"
#include "ops/tape_files.h"

namespace {

constexpr unsigned long MOST_COLUMNS = 1024;

// The width of the terminal on standard output, else $COLUMNS, else 80.
unsigned terminal_columns()
{
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    unsigned long columns = 0;
    const char *env = std::getenv("COLUMNS");
    if (env && parse_number(env, 1, MOST_COLUMNS, columns))
        return static_cast<unsigned>(columns);
    return 80;
}

} // namespace

int cmd_show(const CommandLine &cl)
{
    unsigned long columns = 0;
    if (cl.has("width") && !parse_number(cl.value("width"), 1, MOST_COLUMNS, columns))
        return usage_error(cl, "--width wants a number of columns from 1 to " + std::to_string(MOST_COLUMNS) + ", not '" +
                                   cl.value("width") + "'");
    OneFile one;
    if (const int status = open_one_file(cl, one))
        return status;
    const std::optional<std::span<const uint8_t>> screen = file_screen(one.file.view().type(), one.data);
    if (!screen) {
        one.image->ui().say("no screen to show (a code file of 6912 bytes, a screen file or a 48K or 128K snapshot has one)");
        return EXIT_FAILED;
    }
    const std::optional<std::string> picture =
        half_block_picture(*screen, columns ? static_cast<unsigned>(columns) : terminal_columns());
    return picture && write_stdout(picture->data(), picture->size()) ? EXIT_DONE : EXIT_FAILED;
}
