// A file's data read along its chain, as the byte source the codecs take.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/chain.h"
#include "formats/memory_stream.h"

// The rest of the sector in hand at most at a time, never past the bytes
// still to read: the next sector is read only when a byte of it is
// needed, as byte_from_spec reads it (and reports what stops it), so the
// PC file gets the bytes as each sector is read.
class ChainSource : public ByteSource {
public:
    explicit ChainSource(ChainReader &r) : in(r) {}
    size_t next(uint8_t *dest, size_t max) override
    {
        size_t rest = in.pos < SECTOR_DATA ? std::min(static_cast<size_t>(SECTOR_DATA - in.pos), size_t{in.length}) : 0;
        return in.read(dest, std::min(max, rest ? rest : 1));
    }

private:
    ChainReader &in;
};
