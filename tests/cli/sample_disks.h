// The disks the command tests start from, built in memory.
#pragma once

#include <memory>

#include "core/layout.h"
#include "platform/memory_diskette.h"
#include "support/topc_disk.h"

// Entry 1 "hello" BASIC with auto-run line 10; 2 "game" code at 32768; 3
// "old" an erased opentype file; 4 never used; 5 "notes" opentype; 6
// "Scores" a number array; 7 "Hello2" BASIC without auto-run.
inline std::unique_ptr<MemoryDiskette> sample_disk()
{
    auto disk = std::make_unique<MemoryDiskette>();
    DiskBuilder b{*disk};
    // 10 PRINT "hi"
    const Bytes program{0x00, 0x0A, 0x06, 0x00, 0xF5, '"', 'h', 'i', '"', 0x0D};
    b.add_with_header(1, KIND_BASIC, "hello", program, 23755, static_cast<uint16_t>(program.size()), 10);
    b.add_code(2, "game", Bytes(1000, 0xC9));
    b.add_opentype(3, "old", Bytes(600, 'o'))[entry::TYPE] = 0;
    b.add_opentype(5, "notes", Bytes(700, 'n'));
    b.add_with_header(6, KIND_NUMBER_ARRAY, "Scores", Bytes(26, 1), 0, 0, 0);
    // 20 CLEAR
    b.add_basic(7, "Hello2", Bytes{0x00, 0x14, 0x02, 0x00, 0xFD, 0x0D});
    return disk;
}
