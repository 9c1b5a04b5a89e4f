// Packed archives built byte by byte, for the tests: sector images with a
// pattern, record and block headers, stored blocks, and compressed ones
// from an encoder that follows the decoding steps.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/layout.h"
#include "formats/archive.h"

using Bytes = std::vector<uint8_t>;

// Sector images with a recognisable pattern: image i of a run tagged
// `seed`; bytes 510-511 hold junk that readers must not keep. The first 9
// bytes are zeros, the file header that record_header's default area
// copies.
inline Bytes images(unsigned count, unsigned seed)
{
    Bytes b(count * 512);
    uint32_t x = seed * 2654435761u + 1;
    for (auto &v : b) {
        x = x * 1103515245u + 12345u;
        v = static_cast<uint8_t>(x >> 16);
    }
    std::fill(b.begin(), b.begin() + std::min<size_t>(b.size(), 9), 0);
    return b;
}

// A record's 59-byte header.
inline Bytes record_header(uint8_t type, const std::string &name, unsigned count, const Bytes &area = Bytes(46))
{
    Bytes h(record::SIZE);
    h[record::TYPE] = type;
    std::string padded = (name + std::string(10, ' ')).substr(0, 10);
    std::memcpy(&h[record::NAME], padded.data(), 10);
    h[record::SECTORS_HI] = static_cast<uint8_t>(count >> 8);
    h[record::SECTORS_LO] = static_cast<uint8_t>(count);
    std::memcpy(&h[record::AREA], area.data(), 46);
    return h;
}

inline Bytes block_header(unsigned block_len, unsigned comp_info, unsigned block_secs)
{
    Bytes h(block::HEADER_SIZE);
    put16(&h[block::LEN], block_len);
    put16(&h[block::COMP_INFO], comp_info);
    h[block::SECS] = static_cast<uint8_t>(block_secs);
    return h;
}

inline Bytes stored_block(const Bytes &imgs)
{
    Bytes b = block_header(static_cast<unsigned>(imgs.size()), 0, static_cast<unsigned>(imgs.size() / 512));
    b.insert(b.end(), imgs.begin(), imgs.end());
    return b;
}

// The data of a compressed block that decodes to `out`, read from the top
// down as the decoder reads it: a control byte, then its group of bytes
// of `out` from the highest down. The control bytes are taken from
// `controls` in turn; when the output runs out inside a group, `junk`
// bytes stand below it, which the decoder must never read. The trailer
// names the highest byte as the source end, out.size() - 1 as the
// destination end and out.size() as the count.
inline Bytes encode(const Bytes &out, const std::vector<uint8_t> &controls, size_t junk = 0)
{
    Bytes backwards;
    size_t pos = out.size();
    for (size_t i = 0; pos > 0; ++i) {
        uint8_t c = controls[i % controls.size()];
        size_t n = (c & 0x7F) ? (c & 0x7F) : 128;
        backwards.push_back(c);
        for (size_t k = 0; k < n && pos > 0; ++k)
            backwards.push_back(out[--pos]);
    }
    backwards.insert(backwards.end(), junk, 0xE5);
    Bytes data(backwards.rbegin(), backwards.rend());
    Bytes trailer(6);
    put16(&trailer[0], static_cast<unsigned>(data.size() - 1));
    put16(&trailer[2], static_cast<unsigned>(out.size() - 1));
    put16(&trailer[4], static_cast<unsigned>(out.size()));
    data.insert(data.end(), trailer.begin(), trailer.end());
    return data;
}

inline Bytes compressed_block(const Bytes &imgs, const std::vector<uint8_t> &controls, size_t junk = 0,
                              unsigned comp_info = 1)
{
    Bytes data = encode(imgs, controls, junk);
    Bytes b = block_header(static_cast<unsigned>(data.size()), comp_info, static_cast<unsigned>(imgs.size() / 512));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// A compressed block of one sector whose data (trailer included) are
// `data` as given, well formed or not.
inline Bytes compressed_data(const Bytes &data)
{
    Bytes b = block_header(static_cast<unsigned>(data.size()), 1, 1);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// A whole record: header, the blocks, the end mark.
inline Bytes record_of(const Bytes &header, const std::vector<Bytes> &blocks)
{
    Bytes r = header;
    for (const Bytes &b : blocks)
        r.insert(r.end(), b.begin(), b.end());
    r.push_back(0);
    r.push_back(0);
    return r;
}

// Flag, records joined by `separator`, and the end-of-archive byte.
inline Bytes archive_of(const std::vector<Bytes> &records, uint8_t flag = 0, uint8_t separator = SEPARATOR,
                        bool end = true)
{
    Bytes a{flag};
    for (size_t i = 0; i < records.size(); ++i) {
        if (i)
            a.push_back(separator);
        a.insert(a.end(), records[i].begin(), records[i].end());
    }
    if (end)
        a.push_back(ARCHIVE_END);
    return a;
}
