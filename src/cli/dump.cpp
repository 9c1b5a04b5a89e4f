// tarnwick dump: a file's data as hex and characters, addressed from its
// start address when it is code and from 0 otherwise.
#include "cli/commands.h"
#include "cli/one_file.h"
#include "formats/hex_dump.h"

int cmd_dump(const CommandLine &cl)
{
    OneFile one;
    if (const int status = open_one_file(cl, one))
        return status;
    const EntryView e = one.file.view();
    const std::string text = hex_dump(one.data, e.kind() == KIND_CODE ? e.start() : 0);
    return write_stdout(text.data(), text.size()) ? EXIT_DONE : EXIT_FAILED;
}
