// Fuzz target: the bytes are a packed archive, listed (menu item 7) and
// then unpacked (menu item 6) onto a disk holding one file. The listing
// must not change the disk; the unpacking may only fill free entries and
// free sectors. Overwrite questions are answered N.
#include "frompc/frompc.h"
#include "keep_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *cycle = "\rNX1J ";
    fuzz::Run r("");
    fuzz::put_keep_file(r);
    r.write_pc_file("A.PAK", data, size);
    const std::vector<uint8_t> before = r.disk->image();

    r.keys("A.PAK\r", cycle);
    fuzz::run_command([] { pc_to_spec(3); });
    if (std::memcmp(before.data(), r.disk->image().data(), before.size())) {
        std::fprintf(stderr, "view_file changed the disk\n");
        std::abort();
    }

    r.keys("A.PAK\r", cycle);
    fuzz::run_command([] { pc_to_spec(2); });
    std::vector<unsigned> free_entries;
    for (unsigned n = 1; n <= dir_size * ENTRIES_PER_TRACK; ++n)
        if (n != fuzz::KEEP_ENTRY)
            free_entries.push_back(n);
    fuzz::check_keep_file(r, before, free_entries);
    return 0;
}
