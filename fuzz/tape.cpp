// Fuzz target: the bytes after the first are a tape file, read as a .TZX
// when bit 0 of the first byte is set and as a .TAP otherwise. What is read
// must hold together: blocks in tape order, damage only as the last word,
// files only where a file was made, each with a header that gives its
// data's length. The files must then go to a .TAP with none refused, and
// that .TAP must read back as exactly those files, each from a header and
// its data block.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/tape.h"
#include "fuzz_support.h"

namespace {

bool gives_file(TapeEvent e)
{
    return e == TapeEvent::File || e == TapeEvent::Headerless || e == TapeEvent::OtherFlag;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const TapeKind kind = data[0] & 1 ? TapeKind::Tzx : TapeKind::Tap;
    const TapeContents got = read_tape({data + 1, size - 1}, kind, "fuzz");

    std::vector<DiskFile> files;
    unsigned last = 0;
    for (size_t i = 0; i < got.items.size(); ++i) {
        const TapeItem &it = got.items[i];
        if (it.block == 0 || it.block < last)
            fuzz::finding("blocks out of tape order");
        if (it.header_block && it.header_block >= it.block)
            fuzz::finding("a header after the block it goes with");
        last = it.block;
        if (it.event == TapeEvent::Damaged && i + 1 != got.items.size())
            fuzz::finding("items after the damage");
        if (gives_file(it.event) != it.file.has_value())
            fuzz::finding("a file where none belongs, or none where one does");
        if (!it.file)
            continue;
        const auto h = file_header(*it.file);
        if (!h || h->type_code + 1 != it.file->type || it.file->type < KIND_BASIC || it.file->type > KIND_CODE ||
            h->length + size_t{header::SIZE} != it.file->data.size())
            fuzz::finding("a file whose header does not describe it");
        files.push_back(*it.file);
    }

    const TapWritten tap = write_tap(files);
    if (!tap.refused.empty())
        fuzz::finding("a file read from a tape was refused going back to one");
    const TapeContents again = read_tape(tap.bytes, TapeKind::Tap, "again");
    if (again.skipped || again.items.size() != files.size())
        fuzz::finding("the written tape reads as other blocks");
    for (size_t i = 0; i < files.size(); ++i) {
        const TapeItem &it = again.items[i];
        if (it.event != TapeEvent::File || it.header_block != 2 * i + 1 || it.block != 2 * i + 2 ||
            it.file->type != files[i].type || it.file->name != files[i].name || it.file->data != files[i].data)
            fuzz::finding("file " + std::to_string(i) + " did not come back as it went");
    }
    return 0;
}
