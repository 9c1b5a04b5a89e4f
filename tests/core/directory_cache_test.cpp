// The directory held for a command: read from the disk once, kept up to
// date by the command's writes, let go at a change of disk; and the
// target scan over it, which must find what the walk over the disk finds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/directory.h"
#include "ops/format.h"
#include "ops/target_scan.h"
#include "support/maintenance_disks.h"

namespace {

// Entry n of a file in use of `name` on the sectors `chain`.
void file_at(MemoryDiskette &d, unsigned n, const char *name, const std::vector<Sec> &chain)
{
    put_file(d, n, KIND_CODE, name, chain);
}

// Walks the whole directory (a listing's reads).
void walk(Volume &v)
{
    DirectoryWalk w;
    w.visit = [](unsigned, EntryView) { return true; };
    ASSERT_FALSE(walk_directory(v, w));
}

TEST(DirectoryHeld, IsReadOnceAndKeepsTheCommandsWrites)
{
    QuietVolume q;
    file_at(*q.disk, 1, "one", {{4, 1}});
    q.vol.hold_directory();
    walk(q.vol);
    walk(q.vol);
    EXPECT_EQ(q.disk->reads, 40u);
    // A write is what the next read of the sector gives, without a read.
    ASSERT_FALSE(q.vol.load_sector(0, 1));
    q.vol.buffer[entry::NAME] = 'X';
    ASSERT_FALSE(q.vol.write_sector(0, 1));
    ASSERT_FALSE(q.vol.load_sector(0, 2));
    ASSERT_FALSE(q.vol.load_sector(0, 1));
    EXPECT_EQ(q.vol.buffer[entry::NAME], 'X');
    EXPECT_EQ(q.disk->reads, 40u);
    // A write that fails leaves the disk's bytes unknown: read again.
    q.disk->write_protected = true;
    q.log.answer = false;
    EXPECT_TRUE(q.vol.write_sector(0, 1));
    q.disk->write_protected = false;
    ASSERT_FALSE(q.vol.load_sector(0, 2));
    ASSERT_FALSE(q.vol.load_sector(0, 1));
    EXPECT_EQ(q.disk->reads, 41u);
    EXPECT_EQ(q.vol.buffer[entry::NAME], 'X');
    // A change of disk, reported by the drive or told, lets the directory
    // go: after a reported one, all is read again but the first sector,
    // which the MS-DOS test of the new disk has read.
    q.log.answer = true;
    q.bay.mark_changed(0);
    ASSERT_FALSE(q.vol.load_sector(4, 1));
    const unsigned after_change = q.disk->reads;
    walk(q.vol);
    EXPECT_EQ(q.disk->reads, after_change + 39);
    q.vol.forget_disk();
    walk(q.vol);
    EXPECT_EQ(q.disk->reads, after_change + 79);
}

TEST(DirectoryHeld, AFormatLetsItGo)
{
    QuietVolume q;
    file_at(*q.disk, 1, "one", {{4, 1}});
    q.vol.hold_directory();
    walk(q.vol);
    ASSERT_FALSE(format_disk(q.vol, {}));
    const unsigned reads = q.disk->reads;
    ASSERT_FALSE(q.vol.load_sector(0, 1));
    EXPECT_EQ(q.disk->reads, reads + 1);
    EXPECT_EQ(q.vol.buffer[entry::TYPE], 0);
}

TEST(DirectoryHeld, NotHeldWithoutBeingAsked)
{
    QuietVolume q;
    walk(q.vol);
    walk(q.vol);
    EXPECT_EQ(q.disk->reads, 80u);
}

// What a target scan gives, to compare the held directory's with the
// disk's.
struct Scanned {
    ScanResult result;
    Target target;
    std::vector<uint8_t> map;
    std::vector<Problem> reports;
    bool operator==(const Scanned &o) const
    {
        return result == o.result && target.entry == o.target.entry && target.free_entry == o.target.free_entry &&
               target.replaced == o.target.replaced && map == o.map && reports == o.reports;
    }
};

Scanned scan(QuietVolume &q, const char *name, std::vector<unsigned> &figures)
{
    Scanned s;
    q.log.reports.clear();
    s.result = target_scan(q.vol, name, s.target, [&](unsigned f) { figures.push_back(f); });
    s.map.assign(q.vol.map, q.vol.map + MAP_BYTES);
    s.reports = q.log.kinds();
    return s;
}

TEST(DirectoryHeld, TheTargetScanFindsWhatTheWalkFinds)
{
    // Files in use at both ends of the directory with a gap between, two
    // of one name; the scans are made after writes that the held map must
    // follow (a file replaced, one erased, one added).
    auto lay_out = [](MemoryDiskette &d) {
        file_at(d, 1, "keep", {{4, 1}, {4, 2}});
        file_at(d, 2, "twin", {{4, 3}});
        file_at(d, 5, "Twin", {{5, 1}, {5, 2}});
        file_at(d, 80, "last", {{6, 1}});
    };
    struct Case {
        const char *name;
        std::vector<bool> answers;
    };
    const Case cases[] = {
        {"new       ", {}},
        {"twin      ", {true, true}},
        {"twin      ", {true, false}},
        {"TW?N      ", {false}},
        {"*         ", {true, true, true, true}},
    };
    QuietVolume walked, held;
    lay_out(*walked.disk);
    lay_out(*held.disk);
    held.vol.hold_directory();
    std::vector<unsigned> ignored;
    scan(held, "first     ", ignored); // reads the directory into the hold
    auto write_entry = [](QuietVolume &q, unsigned n, const std::function<void(uint8_t *)> &change) {
        ASSERT_FALSE(q.vol.load_sector(entry_track(n), entry_sector(n)));
        change(q.vol.buffer + entry_offset(n));
        ASSERT_FALSE(q.vol.write_sector(entry_track(n), entry_sector(n)));
        q.vol.forget_cache();
    };
    const std::vector<std::function<void(uint8_t *)>> changes = {
        [](uint8_t *) {},
        // "keep" moves to other sectors; "last" is erased; a file is added.
        [](uint8_t *e) {
            std::memset(e + entry::MAP, 0, MAP_BYTES);
            set_sec(Geometry{}, e + entry::MAP, 7, 1, 1);
        },
        [](uint8_t *e) { e[entry::TYPE] = 0; },
    };
    const unsigned changed_entry[] = {1, 1, 80};
    for (size_t c = 0; c < changes.size(); ++c) {
        // The walked volume forgets all and reads the disk each time.
        write_entry(walked, changed_entry[c], changes[c]);
        if (c == 1) {
            // Changes through the held volume's own writes only.
            ASSERT_FALSE(held.vol.load_sector(entry_track(1), entry_sector(1)));
            changes[c](held.vol.buffer + entry_offset(1));
            ASSERT_FALSE(held.vol.write_sector(entry_track(1), entry_sector(1)));
        } else if (c == 2) {
            ASSERT_FALSE(held.vol.load_sector(entry_track(80), entry_sector(80)));
            changes[c](held.vol.buffer + entry_offset(80));
            ASSERT_FALSE(held.vol.write_sector(entry_track(80), entry_sector(80)));
        }
        // The kept map follows the writes: it is not given up.
        ASSERT_NE(held.vol.whole_directory(), nullptr);
        EXPECT_NE(held.vol.whole_directory()->in_use_map(), nullptr) << "after change " << c;
        for (const Case &k : cases) {
            walked.log.answers.assign(k.answers.begin(), k.answers.end());
            held.log.answers.assign(k.answers.begin(), k.answers.end());
            std::vector<unsigned> walked_figures, held_figures;
            walked.vol.forget_cache();
            const Scanned a = scan(walked, k.name, walked_figures), b = scan(held, k.name, held_figures);
            EXPECT_TRUE(a == b) << k.name << " after change " << c;
            EXPECT_EQ(walked_figures, held_figures) << k.name;
        }
    }
}

TEST(DirectoryHeld, EachChainIsFollowedOnceUntilItsEntryChanges)
{
    QuietVolume q;
    file_at(*q.disk, 1, "one", {{4, 1}, {4, 2}});
    file_at(*q.disk, 2, "two", {{5, 1}});
    q.vol.hold_directory();
    Target t;
    ASSERT_EQ(target_scan(q.vol, "new       ", t, {}), ScanResult::Done);
    EXPECT_EQ(q.disk->reads, 43u);
    ASSERT_EQ(target_scan(q.vol, "new       ", t, {}), ScanResult::Done);
    EXPECT_EQ(q.disk->reads, 43u);
    // The command's write leaves entry 1's second sector out of its map:
    // the next scan follows that chain again and finds it outside.
    ASSERT_FALSE(q.vol.load_sector(0, 1));
    set_sec(q.vol.geo, q.vol.buffer + entry::MAP, 4, 2, 0);
    ASSERT_FALSE(q.vol.write_sector(0, 1));
    EXPECT_EQ(target_scan(q.vol, "new       ", t, {}), ScanResult::Failed);
    EXPECT_EQ(q.log.kinds(), std::vector<Problem>{Problem::ChainOutsideMap});
}

TEST(DirectoryHeld, TwoFilesOnOneSectorAreReportedByEveryScan)
{
    QuietVolume q;
    file_at(*q.disk, 1, "one", {{4, 1}});
    file_at(*q.disk, 2, "two", {{4, 2}});
    q.vol.hold_directory();
    Target t;
    ASSERT_EQ(target_scan(q.vol, "new       ", t, {}), ScanResult::Done);
    // The command's own write gives entry 2 a sector of entry 1.
    ASSERT_FALSE(q.vol.load_sector(0, 1));
    set_sec(q.vol.geo, q.vol.buffer + entry_offset(2) + entry::MAP, 4, 1, 1);
    ASSERT_FALSE(q.vol.write_sector(0, 1));
    for (int i = 0; i < 2; ++i) {
        q.log.reports.clear();
        EXPECT_EQ(target_scan(q.vol, "new       ", t, {}), ScanResult::Failed);
        EXPECT_EQ(q.log.kinds(), std::vector<Problem>{Problem::DiskMapCorrupt});
    }
}

} // namespace
