// Fuzz target: a PC text file imported as BASIC through menu item 3. The
// first byte picks whether keywords are case-sensitive; the rest is the
// text.
#include "frompc/frompc.h"
#include "keep_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // Name, the details dialog making the file BASIC, the case question.
    fuzz::Run r(std::string("PROG.TXT\rPROG\r1X") + (data[0] & 1 ? "Y" : "N"));
    fuzz::put_keep_file(r);
    r.write_pc_file("PROG.TXT", data + 1, size - 1);
    std::vector<uint8_t> before = r.disk->image();
    fuzz::run_command([] { pc_to_spec(1); });
    fuzz::check_keep_file(r, before);
    return 0;
}
