// The archive tests' fixture: files on the disk in memory and their chains
// read back, with the archives built byte by byte.
#pragma once

#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "menus/archive_menus.h"
#include "core/chain.h"
#include "formats/archive_builders.h"
#include "support/maintenance_disks.h"
#include "support/scenario.h"
#include "support/topc_disk.h"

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
