// Fixture of the copy-to-PC tests: files on a disk in memory, one copy run.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "core/chain.h"
#include "support/scenario.h"
#include "support/topc_disk.h"
#include "menus/copy_to_pc.h"

class TopcTest : public Scenario {
protected:
    void SetUp() override
    {
        Scenario::SetUp();
        files = std::make_unique<DiskBuilder>(DiskBuilder{*disk});
    }

    // Copies entry n to the PC file `name` with the entry's directory
    // sector in buffer. `outfile` then holds the name as the copy set it.
    int copy(unsigned n, const std::string &name)
    {
        vol().forget_cache();
        EXPECT_FALSE(vol().load_sector(entry_track(n), entry_sector(n)));
        std::strcpy(outfile, name.c_str());
        vol().forget_cache();
        FileEntry e;
        EXPECT_FALSE(stat_file(vol(), n, e));
        vol().forget_cache();
        return cp_spec_to_pc(session(), e, outfile);
    }
    std::string pc_text(const std::string &name) const
    {
        Bytes b = read_pc_file(name);
        return std::string(b.begin(), b.end());
    }
    bool pc_file_exists(const std::string &name) const { return ::access(pc_path(name).c_str(), F_OK) == 0; }

    std::unique_ptr<DiskBuilder> files;
    char outfile[OUTFILE_SIZE] = {};
};
