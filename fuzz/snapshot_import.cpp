// Fuzz target: a PC file imported as a snapshot through menu item 3. The
// first byte picks .Z80 or .SNA; the rest is the file.
#include "frompc/frompc.h"
#include "keep_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const char *name = data[0] & 1 ? "F.SNA" : "F.Z80";
    fuzz::Run r(std::string(name) + "\rS\r");
    fuzz::put_keep_file(r);
    r.write_pc_file(name, data + 1, size - 1);
    std::vector<uint8_t> before = r.disk->image();
    fuzz::run_command([] { pc_to_spec(1); });
    fuzz::check_keep_file(r, before);
    return 0;
}
