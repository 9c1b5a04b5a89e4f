// The .Z80 run-length scheme: ED ED n b is n copies of b, any other byte
// stands for itself, and 00 ED ED 00 ends a block.
#include "snapshot/codec.h"

#include <cstring>

#include "platform/console.h"
#include "snapshot/layout.h"

using z80::ED;

uint32_t compress_bytes(const uint8_t *data, uint32_t length, uint8_t *out)
{
    uint32_t n = 0, i = 0;
    if (length > 0) {
        uint8_t p = data[i++]; // the pending byte: read, not yet written
        bool pending = true;
        while (i < length) {
            uint8_t b = data[i++];
            if (b != p) {
                out[n++] = p;
                p = b;
                continue;
            }
            // A run of p. Two ED bytes are a run of their own; other
            // bytes run on up to 255.
            unsigned count = 2;
            bool ended = false;
            uint8_t next = 0;
            if (p != ED) {
                while (i < length) {
                    b = data[i++];
                    if (b != p || count == 255) {
                        ended = true;
                        next = b;
                        break;
                    }
                    ++count;
                }
                // After a literal ED the next byte must not start a block
                // (ED ED would be read as one): write one p as a literal.
                if (n > 0 && out[n - 1] == ED) {
                    out[n++] = p;
                    --count;
                }
            }
            if (count > 4 || p == ED) {
                out[n++] = ED;
                out[n++] = ED;
                out[n++] = static_cast<uint8_t>(count);
                out[n++] = p;
            } else {
                for (unsigned k = 0; k < count; ++k)
                    out[n++] = p;
            }
            if (ended)
                p = next;
            else if (i < length)
                p = data[i++];
            else
                pending = false;
        }
        if (pending)
            out[n++] = p;
    }
    const uint8_t marker[] = {0x00, ED, ED, 0x00};
    std::memcpy(out + n, marker, sizeof marker);
    return n + sizeof marker;
}

uint32_t compress_block(uint8_t *comp_buff, uint32_t length, ChainReader &in)
{
    uint8_t *raw = comp_buff + compressed_max(length);
    for (uint32_t i = 0; i < length; ++i) {
        int c = in.byte_from_spec();
        if (c < 0)
            return 0;
        raw[i] = static_cast<uint8_t>(c);
    }
    return compress_bytes(raw, length, comp_buff);
}

namespace {

// One byte of a block: false at the end of the file (reported).
bool next_byte(FILE *input, uint32_t &block_len, uint8_t &byte)
{
    int c = std::getc(input);
    if (c == EOF) {
        cputs("\nEnd of file.\nPress any key.\n");
        return false;
    }
    --block_len;
    byte = static_cast<uint8_t>(c);
    return true;
}

int corrupt(uint32_t produced)
{
    cprintf("Compressed data is corrupt!%u\nPress any key.\n", produced);
    return 1;
}

} // namespace

int decompress_block(FILE *input, uint32_t block_len, uint8_t *block_point, uint32_t final_len)
{
    // `produced` counts the bytes the data decode to; only those that fit
    // are stored. One 00 past the area may still be the start of the end
    // marker, which takes it back.
    uint32_t produced = 0;
    uint8_t last = 0;
    auto store = [&](uint8_t byte, uint32_t count) {
        for (uint32_t k = 0; k < count; ++k, ++produced)
            if (produced < final_len)
                block_point[produced] = byte;
        if (count > 0)
            last = byte;
    };
    while (block_len > 0) {
        if (produced > final_len + 1 || (produced == final_len + 1 && last != 0))
            return corrupt(produced);
        uint8_t x, y, count, b;
        if (!next_byte(input, block_len, x))
            return 1;
        if (x != ED || block_len == 0) {
            // A byte for itself; an ED that ends the block is one too.
            store(x, 1);
            continue;
        }
        if (!next_byte(input, block_len, y))
            return 1;
        if (y != ED) {
            store(x, 1);
            store(y, 1);
            continue;
        }
        if (block_len == 0)
            return corrupt(produced);
        if (!next_byte(input, block_len, count))
            return 1;
        if (count == 0 && produced > 0 && last == 0) {
            --produced; // the end marker: its first 00 is not data
            break;
        }
        if (block_len == 0)
            return corrupt(produced);
        if (!next_byte(input, block_len, b))
            return 1;
        store(b, count);
    }
    if (produced != final_len)
        return corrupt(produced);
    return 0;
}
