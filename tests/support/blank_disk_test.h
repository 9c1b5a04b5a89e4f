// A fixture for the operations on a blank disk in memory, with no console at all.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "core/volume.h"
#include "ops/read_file.h"
#include "ops/write_file.h"
#include "platform/memory_diskette.h"
#include "support/disk_file_bytes.h"
#include "support/report_log.h"

// A blank disk in drive A:, its reports kept in a log that says yes to
// every question not answered beforehand.
class BlankDiskTest : public ::testing::Test {
protected:
    void SetUp() override { new_disk(); }
    void TearDown() override { bay.close(); }
    // A blank disk in the drive, nothing of the last one in hand and no
    // report kept.
    void new_disk()
    {
        auto d = std::make_unique<MemoryDiskette>();
        disk = d.get();
        bay.insert(0, std::move(d), false);
        vol.forget_cache();
        ui.reports.clear();
    }
    // A new file of `type` under `name`, padded with spaces.
    static NewFile file_named(const char *name, uint8_t type)
    {
        NewFile f;
        std::memset(f.name, ' ', sizeof f.name);
        std::memcpy(f.name, name, std::strlen(name));
        f.type = type;
        return f;
    }
    // File n read back; it must read.
    DiskFile read(unsigned n)
    {
        DiskFile f;
        EXPECT_EQ(read_file(vol, n, f), ReadResult::Read) << n;
        return f;
    }

    DriveBay bay;
    MemoryDiskette *disk = nullptr;
    ReportLog ui{true};
    Volume vol{bay, ui};
};
