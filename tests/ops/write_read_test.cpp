// write_file and read_file on a disk in memory, with no console at all.
// The reports go to a recording Interaction, which also answers the
// questions.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/directory.h"
#include "core/volume.h"
#include "ops/read_file.h"
#include "ops/target_scan.h"
#include "ops/write_file.h"
#include "platform/memory_diskette.h"
#include "support/blank_disk_test.h"

namespace {

class WriteRead : public BlankDiskTest {
protected:
    // The scan (with no figure: it is optional) and the write of one file;
    // the scan must find its entry.
    StoreResult store(const NewFile &f, const std::vector<uint8_t> &bytes)
    {
        Target target;
        EXPECT_EQ(target_scan(vol, f.name, target, {}), ScanResult::Done);
        EXPECT_NE(target.entry, 0u);
        return write_file(vol, f, target, bytes);
    }
};

std::vector<uint8_t> pattern(size_t n, unsigned seed)
{
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(i * seed + i / 509);
    return b;
}

TEST_F(WriteRead, FilesOfEachKindReadBackAsWritten)
{
    NewFile basic = file_named("PROG", KIND_BASIC);
    basic.auto_run = 10;
    basic.start = 23755;
    basic.prog_len = 700;
    NewFile code = file_named("CODE", KIND_CODE);
    code.start = 32768;
    code.auto_run = 32768;
    NewFile open = file_named("DATA", KIND_OPENTYPE);
    struct {
        NewFile file;
        std::vector<uint8_t> data;
    } files[] = {{basic, pattern(1000, 3)}, {code, pattern(6912, 7)}, {open, pattern(70000, 11)},
                 {file_named("EMPTY", KIND_OPENTYPE), {}}};
    for (const auto &f : files)
        ASSERT_EQ(store(f.file, f.data), StoreResult::Stored) << f.file.name;
    EXPECT_TRUE(ui.reports.empty());

    unsigned n = 1;
    for (const auto &f : files) {
        SCOPED_TRACE(n);
        DiskFile back = read(n++);
        EXPECT_EQ(back.type, f.file.type);
        EXPECT_EQ(back.name_string(), std::string(f.file.name, 10));
        // The header of types 1-4 comes first, then the data.
        EXPECT_EQ(back.data.size(), f.data.size() + (f.file.type != KIND_OPENTYPE ? header::SIZE : 0));
        EXPECT_EQ(body_of(back), f.data);
    }
    DiskFile prog = read(1);
    const uint8_t expected_basic[header::SIZE] = {0x00, 0xE8, 0x03, 0xCB, 0x5C, 0xBC, 0x02, 0x0A, 0x00};
    ASSERT_GE(prog.data.size(), size_t{header::SIZE});
    EXPECT_TRUE(std::equal(expected_basic, expected_basic + header::SIZE, prog.data.begin()));
    DiskFile c = read(2);
    const uint8_t expected_code[header::SIZE] = {0x03, 0x00, 0x1B, 0x00, 0x80, 0x00, 0x00, 0x00, 0x80};
    ASSERT_GE(c.data.size(), size_t{header::SIZE});
    EXPECT_TRUE(std::equal(expected_code, expected_code + header::SIZE, c.data.begin()));
    // The entry holds the header too.
    const uint8_t *e = disk->sector_data(0, 1) + entry::SIZE;
    EXPECT_TRUE(std::equal(expected_code, expected_code + header::SIZE, e + entry::HEADER));

    DiskFile none;
    EXPECT_EQ(read_file(vol, 5, none), ReadResult::NoFile);
}

// The old file of the same name stays in use until the new one is
// written; the new one takes its entry when that is the lowest free one.
TEST_F(WriteRead, ReplacingAFile)
{
    const NewFile f = file_named("SAME", KIND_CODE);
    ASSERT_EQ(store(f, pattern(2000, 5)), StoreResult::Stored);
    ASSERT_EQ(store(file_named("OTHER", KIND_CODE), pattern(100, 9)), StoreResult::Stored);
    ASSERT_EQ(store(f, pattern(3000, 13)), StoreResult::Stored);
    EXPECT_EQ(ui.kinds(), std::vector<Problem>{Problem::FileExists});
    EXPECT_EQ(body_of(read(1)), pattern(3000, 13));
    EXPECT_EQ(body_of(read(2)), pattern(100, 9));
    DiskFile none;
    EXPECT_EQ(read_file(vol, 3, none), ReadResult::NoFile);
    // The new data went past the old file's four sectors and OTHER's one.
    EXPECT_EQ(disk->sector_data(0, 1)[entry::FIRST_SECTOR], 6);

    // A no keeps everything as it was.
    ui.reports.clear();
    ui.answers = {false};
    Target target;
    EXPECT_EQ(target_scan(vol, f.name, target, [](unsigned) {}), ScanResult::Declined);
    EXPECT_EQ(body_of(read(1)), pattern(3000, 13));
}

// A replacement the disk has no room for fails, and the old file is still
// there byte for byte.
TEST_F(WriteRead, ReplacementThatDoesNotFitKeepsTheOldFile)
{
    const NewFile f = file_named("KEEP", KIND_OPENTYPE);
    ASSERT_EQ(store(f, pattern(5000, 3)), StoreResult::Stored);
    // Fill the disk but for two sectors.
    ASSERT_EQ(store(file_named("FILL", KIND_OPENTYPE), pattern((1560 - 10 - 2) * SECTOR_DATA, 1)),
              StoreResult::Stored);
    const std::vector<uint8_t> directory(disk->image().begin(), disk->image().begin() + 40 * 512);
    ui.reports.clear();
    EXPECT_EQ(store(f, pattern(5000, 7)), StoreResult::Failed);
    EXPECT_EQ(ui.kinds(), (std::vector<Problem>{Problem::FileExists, Problem::DiskFull}));
    EXPECT_TRUE(std::equal(directory.begin(), directory.end(), disk->image().begin()));
    EXPECT_EQ(read(1).data, pattern(5000, 3));
}

TEST_F(WriteRead, DataTooLongForTheHeaderIsNotStored)
{
    ASSERT_EQ(store(file_named("BIG", KIND_CODE), pattern(65535, 1)), StoreResult::Stored);
    ui.reports.clear();
    EXPECT_EQ(store(file_named("BIG", KIND_CODE), pattern(65536, 1)), StoreResult::NotStored);
    EXPECT_EQ(ui.kinds(), (std::vector<Problem>{Problem::FileExists, Problem::TooBigForHeader}));
    EXPECT_EQ(body_of(read(1)), pattern(65535, 1));
    DiskFile none;
    EXPECT_EQ(read_file(vol, 2, none), ReadResult::NoFile);
}

// A damaged chain or length ends the read with the stream's report.
TEST_F(WriteRead, DamagedFilesFailTheRead)
{
    struct {
        const char *what;
        void (*damage)(MemoryDiskette &);
        Problem report;
    } cases[] = {
        {"the chain ends early",
         [](MemoryDiskette &d) { d.sector_data(4, 1)[LINK_TRACK] = d.sector_data(4, 1)[LINK_SECTOR] = 0; },
         Problem::ChainEnded},
        {"a length of nearly 4 GB", [](MemoryDiskette &d) { set_opentype_length(d.sector_data(0, 1), 0xFFFFFFF0u); },
         Problem::ChainEnded},
        {"an unreadable sector", [](MemoryDiskette &d) { d.fail_sector(0, 4, 2, STATUS_BAD_SECTOR); },
         Problem::BadSector},
        {"the chain loops back to its first sector, within the count",
         [](MemoryDiskette &d) {
             d.sector_data(4, 2)[LINK_TRACK] = 4;
             d.sector_data(4, 2)[LINK_SECTOR] = 1;
         },
         Problem::ChainCorrupt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        new_disk();
        ASSERT_EQ(store(file_named("DATA", KIND_OPENTYPE), pattern(1500, 3)), StoreResult::Stored);
        c.damage(*disk);
        vol.forget_cache();
        ui.reports.clear();
        DiskFile f;
        EXPECT_EQ(read_file(vol, 1, f), ReadResult::Failed);
        EXPECT_EQ(ui.kinds(), std::vector<Problem>{c.report});
    }
}

} // namespace
