// tarnwick dump: a file's data as hex and characters, addressed from its
// start address when it is code and from 0 otherwise.
#include "cli/commands.h"
#include "cli/one_file.h"
#include "formats/hex_dump.h"
#include "ops/read_file.h"

int cmd_dump(const CommandLine &cl)
{
    OneFile one;
    if (const int status = open_one_file(cl, one))
        return status;
    StoredFile file;
    if (read_file(one.image->vol(), one.file.filenumber, file) != ReadResult::Read)
        return EXIT_FAILED;
    const uint32_t start = (file.type & KIND_MASK) == KIND_CODE ? get16(file.header.data() + header::START) : 0;
    const std::string text = hex_dump(file.data, start);
    return write_stdout(text.data(), text.size()) ? EXIT_DONE : EXIT_FAILED;
}
