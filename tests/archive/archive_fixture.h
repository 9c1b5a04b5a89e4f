// The archive tests' tools: archives built byte by byte (stored blocks, and
// compressed ones from an encoder that follows the decoding steps), and a
// fixture with files on the disk in memory and their chains read back.
#pragma once

#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_format.h"
#include "core/chain.h"
#include "support/maintenance_disks.h"
#include "support/scenario.h"
#include "support/topc_disk.h"

// Sector images with a recognisable pattern: image i of a run tagged
// `seed`; bytes 510-511 hold junk that readers must not keep.
inline Bytes images(unsigned count, unsigned seed)
{
    Bytes b(count * 512);
    uint32_t x = seed * 2654435761u + 1;
    for (auto &v : b) {
        x = x * 1103515245u + 12345u;
        v = static_cast<uint8_t>(x >> 16);
    }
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

class ArchiveTest : public Scenario {
protected:
    void SetUp() override
    {
        Scenario::SetUp();
        files = std::make_unique<DiskBuilder>(DiskBuilder{*disk});
    }

    // The sectors of entry n's chain on the disk in drive A:, in order
    // (at most its count, so a damaged chain cannot run away).
    std::vector<Sec> chain_of(unsigned n)
    {
        const uint8_t *e = entry_at(n);
        std::vector<Sec> chain;
        Sec at{e[entry::FIRST_TRACK], e[entry::FIRST_SECTOR]};
        for (unsigned k = entry_sectors(e); k && (at.t || at.s); --k) {
            chain.push_back(at);
            const uint8_t *data = disk->sector_data(at.t, at.s);
            at = Sec{data[LINK_TRACK], data[LINK_SECTOR]};
        }
        return chain;
    }
    // The data bytes (0-509) of each sector of entry n, one after another.
    Bytes data_of(unsigned n)
    {
        Bytes d;
        for (Sec s : chain_of(n)) {
            const uint8_t *p = disk->sector_data(s.t, s.s);
            d.insert(d.end(), p, p + SECTOR_DATA);
        }
        return d;
    }
    // Bytes 0-509 of each 512-byte image, one after another.
    static Bytes data_of_images(const Bytes &imgs)
    {
        Bytes d;
        for (size_t i = 0; i < imgs.size(); i += 512)
            d.insert(d.end(), imgs.begin() + static_cast<long>(i), imgs.begin() + static_cast<long>(i + SECTOR_DATA));
        return d;
    }
    // Whether entry n's chain is complete: as long as its count, ending in
    // 0, 0, and its map holding exactly the chain's sectors.
    void expect_sound_chain(unsigned n)
    {
        const uint8_t *e = entry_at(n);
        std::vector<Sec> chain = chain_of(n);
        ASSERT_EQ(chain.size(), entry_sectors(e)) << "entry " << n;
        if (!chain.empty()) {
            const uint8_t *last = disk->sector_data(chain.back().t, chain.back().s);
            EXPECT_EQ(last[LINK_TRACK], 0);
            EXPECT_EQ(last[LINK_SECTOR], 0);
        }
        uint8_t map[MAP_BYTES] = {};
        for (Sec s : chain)
            set_sec(vol().geo, map, s.t, s.s, 1);
        EXPECT_EQ(std::memcmp(map, e + entry::MAP, MAP_BYTES), 0) << "entry " << n;
    }
    // The directory tracks of the disk in drive A:, to see what was written.
    Bytes directory_tracks()
    {
        Bytes d;
        for (uint8_t t = 0; t < 4; ++t)
            d.insert(d.end(), disk->sector_data(t, 1), disk->sector_data(t, 1) + 10 * 512);
        return d;
    }
    bool pc_file_exists(const std::string &name) const { return ::access(pc_path(name).c_str(), F_OK) == 0; }
    size_t count_of(const std::string &what) const
    {
        size_t n = 0;
        for (size_t at = output().find(what); at != std::string::npos; at = output().find(what, at + 1))
            ++n;
        return n;
    }

    std::unique_ptr<DiskBuilder> files;
};
