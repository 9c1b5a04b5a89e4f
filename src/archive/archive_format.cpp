// Reading an archive, and the backward decoding of compressed blocks.
#include "archive/archive_format.h"

#include <cstring>

#include "core/layout.h"
#include "menus/prompts.h"

bool read_archive(FILE *in, void *dest, size_t n)
{
    if (std::fread(dest, 1, n, in) == n)
        return true;
    errorp("End of file.", 1);
    return false;
}

bool decode_block(uint8_t *blocks, unsigned block_len)
{
    if (block_len < block::TRAILER || block_len > BLOCK_BUFFER)
        return false;
    const uint8_t *trailer = blocks + block_len - block::TRAILER;
    int HL = get16(trailer);
    int DE = get16(trailer + 2);
    unsigned BC = get16(trailer + 4);
    // The source lies in the block's bytes below the trailer; the output
    // runs from DE down BC bytes and must stay inside the buffer.
    if (HL >= static_cast<int>(block_len) - block::TRAILER || DE >= static_cast<int>(BLOCK_BUFFER) || BC == 0 ||
        BC > static_cast<unsigned>(DE) + 1)
        return false;

    // Groups cost a control byte each, so the source always reaches higher
    // than the output: decoding straight in the buffer would overwrite
    // bytes before they are read. The bytes are read from a copy of the
    // block as it came from the archive instead.
    uint8_t source[BLOCK_BUFFER];
    std::memcpy(source, blocks, block_len);
    for (;;) {
        if (HL < 0)
            return false;
        uint8_t A = source[HL--] & 0x7F;
        for (;;) {
            if (HL < 0)
                return false;
            blocks[DE--] = source[HL--];
            if (--BC == 0)
                return true;
            uint8_t B = static_cast<uint8_t>(A - 1);
            A = B & 0x7F;
            if (B == 0)
                break;
        }
    }
}
