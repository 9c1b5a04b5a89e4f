// Fuzz target: the bytes are an image file, opened through the back end
// its name chooses. The first byte picks the name and, for the raw kinds,
// the size the bytes are cut or padded to: bits 0-1 .dsk, .edsk, .mgt,
// .img; bits 2-3 819200, 409600 or 204800 bytes. A file refused is left as
// it was, with no other file made. A file served has every sector read, a
// sector written and a track formatted as the program does, and must then
// be written back, no larger than its geometry allows, as a file that is
// served again with the written sector in it, and no other file left.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/disk_image.h"
#include "platform/dsk_check.h"

namespace {

std::vector<std::string> names_in_dir()
{
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(fuzz::scratch_dir()))
        names.push_back(e.path().filename().string());
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const char *const names[4] = {"img.dsk", "img.edsk", "img.mgt", "img.img"};
    static const size_t raw_sizes[4] = {819200, 409600, 204800, 819200};
    const uint8_t options = data[0];
    const bool raw = (options & 3) >= 2;
    std::vector<uint8_t> file(data + 1, data + size);
    if (raw)
        file.resize(raw_sizes[(options >> 2) & 3], 0);

    for (const auto &e : std::filesystem::directory_iterator(fuzz::scratch_dir()))
        std::filesystem::remove_all(e.path());
    const std::string path = fuzz::scratch_dir() + "/" + names[options & 3];
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
    const std::vector<std::string> alone = {names[options & 3]};

    std::string error;
    auto disk = open_disk_image(path, "", error);
    if (!disk) {
        if (error.empty() || error.find('\n') != std::string::npos)
            fuzz::finding("refused without a one-line reason");
        if (fuzz::file_bytes(path) != file)
            fuzz::finding("a refused image was changed");
        if (names_in_dir() != alone)
            fuzz::finding("a refused image left a file beside it");
        return 0;
    }

    uint8_t sector[SECTOR_BYTES];
    for (int c = 0; c < disk->cylinders(); ++c)
        for (int h = 0; h < disk->heads(); ++h)
            for (int s = 1; s <= SECTORS_PER_TRACK; ++s)
                disk->read(h, c, s, sector);
    // One sector written, the place and bytes taken from the input.
    const int cyl = static_cast<int>(file.size() % static_cast<size_t>(disk->cylinders()));
    const int head = static_cast<int>(file.size() / 7 % static_cast<size_t>(disk->heads()));
    const int sec = 1 + static_cast<int>(file.size() / 3 % SECTORS_PER_TRACK);
    for (int i = 0; i < SECTOR_BYTES; ++i)
        sector[i] = file.empty() ? 0 : file[static_cast<size_t>(i) % file.size()];
    const bool written = disk->write(head, cyl, sec, sector) == STATUS_OK;
    // A track formatted as the program formats one: sectors 1 to 10 of
    // 512 bytes, on another cylinder.
    const int formatted = (cyl + 1) % disk->cylinders();
    uint8_t fields[4 * SECTORS_PER_TRACK];
    for (int i = 0; i < SECTORS_PER_TRACK; ++i) {
        fields[4 * i] = static_cast<uint8_t>(formatted);
        fields[4 * i + 1] = static_cast<uint8_t>(head);
        fields[4 * i + 2] = static_cast<uint8_t>(i + 1);
        fields[4 * i + 3] = 2;
    }
    disk->format_track(head, formatted, fields);
    if (!disk->flush(error))
        fuzz::finding("a served image was not written back: " + error);
    disk.reset();

    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        fuzz::finding("the image is gone");
    const size_t most = raw ? file.size() : dskfile::image_bytes(dskfile::MAX_CYLINDERS, dskfile::MAX_HEADS);
    if (static_cast<size_t>(st.st_size) > most)
        fuzz::finding("the image grew to " + std::to_string(st.st_size) + " bytes");
    if (names_in_dir() != alone)
        fuzz::finding("a file was left beside the image");
    auto again = open_disk_image(path, "", error);
    if (!again)
        fuzz::finding("the written image is refused: " + error);
    uint8_t back[SECTOR_BYTES];
    if (written && formatted != cyl && (again->read(head, cyl, sec, back) != STATUS_OK || std::memcmp(back, sector, sizeof back)))
        fuzz::finding("the written sector did not come back");
    return 0;
}
