// The listing and the selection as operations, with no console: entries as records, the free space, progress and failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ops/list.h"
#include "ops/select.h"
#include "support/catalogue_entries.h"
#include "support/maintenance_disks.h"

namespace {

// Points straight into the disk's memory. Writing through it adds nothing to the read count, but a
// sector that the volume has already read stays cached until forget_cache() is called.
uint8_t *slot(QuietVolume &q, unsigned n) { return entry_of(*q.disk, n); }

// The gaps between entries 1, 3, 22 and 40 were never used and must be passed over. The length
// 70000 does not fit in 16 bits, so it shows that the upper part of a length survives.
TEST(ListOp, HandsOverEachEntryEverUsedInOrderWithItsDetails)
{
    QuietVolume q;
    make_basic(slot(q, 1), "hello", 2, 600, 10);
    make_code(slot(q, 3), "screen", 14, 16384, 6912);
    make_opentype(slot(q, 22), "big", 138, 70000);
    make_code(slot(q, 40), "gone", 50, 30000, 25000);
    slot(q, 40)[entry::TYPE] = 0; // erased: listed, its sectors free
    std::vector<ListedEntry> got;
    Listing l = list_directory(q.vol, [&](const ListedEntry &e) { got.push_back(e); });
    EXPECT_FALSE(l.error);
    // Must stop the test on a mismatch, because the loop below indexes the four expected rows by
    // the number received.
    ASSERT_EQ(got.size(), 4u);
    const struct {
        unsigned number, sectors;
        uint8_t type;
        const char *name;
        uint16_t start, auto_run;
        uint32_t length;
    } expect[] = {
        {1, 2, KIND_BASIC, "hello     ", 23755, 10, 600},
        {3, 14, KIND_CODE, "screen    ", 16384, 0, 6912},
        {22, 138, KIND_OPENTYPE, "big       ", 0, 0, 70000},
        {40, 50, 0, "gone      ", 30000, 0, 25000},
    };
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].info.filenumber, expect[i].number);
        EXPECT_EQ(got[i].sectors, expect[i].sectors);
        EXPECT_EQ(got[i].info.filetype, expect[i].type);
        EXPECT_STREQ(got[i].info.filename, expect[i].name);
        EXPECT_EQ(got[i].info.start, expect[i].start);
        EXPECT_EQ(got[i].info.auto_run, expect[i].auto_run);
        EXPECT_EQ(got[i].info.length, expect[i].length);
    }
    // The 50 sectors of the erased entry are left out: 2 + 14 + 138 = 154, which leaves 1406
    // sectors or 703 Kbytes.
    EXPECT_EQ(l.used, 2u + 14 + 138);
    EXPECT_EQ(l.free_kbytes, (1560u - 154) / 2);
    EXPECT_TRUE(q.log.reports.empty());
    // Two entries share a sector, so 80 entries cost 40 reads when neither entry causes a second
    // one.
    EXPECT_EQ(q.disk->reads, 40u);
}

// A standard disk has 160 tracks over both sides, less 4 for the directory, so 1560 sectors of
// half a Kbyte. With 1558 used, two are left and make 1 Kbyte; with 1559, the single one left
// rounds down to 0. Counts above the capacity must give 0 too, where a plain unsigned subtraction
// would wrap to a huge figure.
TEST(ListOp, FreeSpaceIsHalfTheFreeSectorsAndNeverBelowZero)
{
    Geometry standard, forty;
    forty.tracks = 40;
    EXPECT_EQ(free_kbytes(standard, 0), 780u);
    EXPECT_EQ(free_kbytes(forty, 0), 380u);
    EXPECT_EQ(free_kbytes(standard, 1559), 0u);
    EXPECT_EQ(free_kbytes(standard, 1558), 1u);
    EXPECT_EQ(free_kbytes(standard, 1560), 0u);
    EXPECT_EQ(free_kbytes(standard, 131070), 0u);
}

TEST(ListOp, AFailedReadKeepsWhatWasHandedOverAndGivesNoFreeSpace)
{
    QuietVolume q;
    make_code(slot(q, 1), "first", 1, 1, 1);
    make_code(slot(q, 21), "second", 1, 1, 1);
    // A track holds 20 entries, so entry 21 opens track 1 and the failure strikes after the whole
    // of track 0 has been handed over.
    q.disk->fail_sector(0, 1, 1, STATUS_BAD_SECTOR);
    std::vector<unsigned> numbers;
    Listing l = list_directory(q.vol, [&](const ListedEntry &e) { numbers.push_back(e.info.filenumber); });
    EXPECT_EQ(l.error.code, DiskError::BadSector);
    EXPECT_EQ(numbers, std::vector<unsigned>{1});
    // The sectors in use are not fully counted at this point, so no figure is given instead of one
    // that is too high.
    EXPECT_EQ(l.free_kbytes, 0u);
    ASSERT_EQ(q.log.kinds(), std::vector<Problem>{Problem::BadSector});
    EXPECT_EQ(q.log.reports[0].a, 1u);
    EXPECT_EQ(q.log.reports[0].b, 1u);
}

TEST(ListOp, ADiskChangedWhileAnEntryIsShownIsReadAgainForTheNext)
{
    // The front end waits for a key after the first entry of a sector; the
    // disk changes meanwhile. The second entry is that of the new disk.
    QuietVolume q;
    make_code(slot(q, 1), "first", 1, 1, 1);
    make_code(slot(q, 2), "old", 1, 1, 1);
    std::vector<std::string> names;
    Listing l = list_directory(q.vol, [&](const ListedEntry &e) {
        names.emplace_back(e.info.filename);
        if (e.info.filenumber == 1) {
            make_code(slot(q, 2), "new", 1, 1, 1);
            // Needed because entry 2 lies in the sector already cached for entry 1; without it the
            // old name would still be found.
            q.vol.forget_cache();
        }
    });
    EXPECT_FALSE(l.error);
    EXPECT_EQ(names, (std::vector<std::string>{"first     ", "new       "}));
    // The usual 40 reads and one more for the first sector, read again after the callback dropped
    // it.
    EXPECT_EQ(q.disk->reads, 41u);
}

// In these cases a nonzero type means in use, even when its kind is 0, and such entries can be
// erased, packed and copied to a disk. Copying to the PC is narrower and depends on the kind.
// Undelete wants the opposite: type 0 with a name still there.
TEST(SelectOp, OffersEachCallerItsEntries)
{
    std::vector<uint8_t> e(entry::SIZE);
    const struct {
        uint8_t type;
        bool named;
        bool erase, to_pc, pack, disk_copy, undelete;
    } cases[] = {
        {KIND_BASIC, true, true, true, true, true, false},
        {KIND_NUMBER_ARRAY, true, true, false, true, true, false},
        {KIND_CODE, true, true, true, true, true, false},
        {KIND_SNAP48, true, true, true, true, true, false},
        {KIND_SCREEN, true, true, false, true, true, false},
        {KIND_SNAP128, true, true, true, true, true, false},
        {KIND_OPENTYPE, true, true, true, true, true, false},
        {0x20, true, true, false, true, true, false}, // in use, kind 0
        {0x24, true, true, true, true, true, false},  // code with a flag bit
        {14, true, true, false, true, true, false},
        {0, true, false, false, false, false, true}, // erased
        {0, false, false, false, false, false, false}, // never used
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << (c.named ? " named" : " unnamed"));
        make_entry(e.data(), c.type, c.named ? "name" : "");
        // A zero first byte in the name is what tells a never used entry from an erased one, so it
        // is set whatever make_entry left there.
        if (!c.named)
            e[entry::NAME] = 0;
        EntryView view(e.data());
        EXPECT_EQ(offered(view, SELECT_ERASE), c.erase);
        EXPECT_EQ(offered(view, SELECT_TO_PC), c.to_pc);
        EXPECT_EQ(offered(view, SELECT_PACK), c.pack);
        EXPECT_EQ(offered(view, SELECT_DISK_COPY), c.disk_copy);
        EXPECT_EQ(offered(view, SELECT_UNDELETE), c.undelete);
    }
}

TEST(SelectOp, ReadsTheOfferedRecordsWithAFigureForEachSector)
{
    // Entry 20 is the last one in a directory of a single track, so the same files fit all three
    // sizes.
    for (uint8_t dir_size : {uint8_t{4}, uint8_t{1}, uint8_t{3}}) {
        SCOPED_TRACE(int(dir_size));
        QuietVolume q;
        q.vol.geo.dir_size = dir_size;
        make_code(slot(q, 2), "code40000", 80, 30000, 40000);
        make_opentype(slot(q, 20), "long", 138, 70000);
        // A screen is not offered for copying to the PC, so it must be skipped without leaving a
        // gap between the two records.
        make_entry(slot(q, 5), KIND_SCREEN, "pic", 14);
        // read_offered receives a bare pointer and no size, so the array needs room for all
        // entries of the directory.
        std::vector<file_info> into(q.vol.geo.entries());
        std::vector<unsigned> figures;
        // Starts at a value no reading can give, so a count that was never set is noticed.
        int count = -1;
        EXPECT_FALSE(read_offered(q.vol, SELECT_TO_PC, into.data(), count,
                                  [&](unsigned p) { figures.push_back(p); }));
        ASSERT_EQ(count, 2);
        EXPECT_EQ(into[0].filenumber, 2);
        EXPECT_EQ(into[0].length, 40000u);
        EXPECT_EQ(into[0].start, 30000);
        EXPECT_EQ(into[1].filenumber, 20);
        EXPECT_EQ(into[1].length, 70000u);
        std::vector<unsigned> expect;
        // The figure is the percentage done before each sector, rounded down. Four tracks give 0,
        // 2, 5, 7 and so on up to 97; one track gives 0, 10, up to 90. 100 is not reported.
        for (unsigned done = 0; done < dir_size * 10u; ++done)
            expect.push_back(done * 10 / dir_size);
        EXPECT_EQ(figures, expect);
    }
}

TEST(SelectOp, AFailedReadEndsTheReading)
{
    QuietVolume q;
    make_code(slot(q, 1), "first", 1, 1, 1);
    make_code(slot(q, 50), "later", 1, 1, 1); // track 2, sector 5
    // Sector 3 comes before sector 5, where entry 50 lies, so the reading must end there and not
    // skip ahead to find it.
    q.disk->fail_sector(0, 2, 3, STATUS_BAD_TRACK);
    std::vector<file_info> into(80);
    int count = -1;
    std::vector<unsigned> figures;
    DiskError e = read_offered(q.vol, SELECT_ERASE, into.data(), count, [&](unsigned p) { figures.push_back(p); });
    EXPECT_EQ(e.code, DiskError::BadTrack);
    EXPECT_EQ(count, 1);
    // The sector that fails adds no figure of its own.
    EXPECT_EQ(figures.size(), 22u); // tracks 0 and 1, and track 2 sectors 1 and 2
    EXPECT_EQ(q.log.kinds(), std::vector<Problem>{Problem::BadTrack});
}

} // namespace
