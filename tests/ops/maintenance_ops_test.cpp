// Erase, undelete, check and format as operations, with no console: typed outcomes, findings and reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/directory.h"
#include "ops/check.h"
#include "ops/erase.h"
#include "ops/format.h"
#include "ops/list.h"
#include "ops/undelete.h"
#include "support/maintenance_disks.h"

namespace {

bool yes() { return true; }

// Returns a copy, not a view, so a test can keep the entry as it was before an operation and
// compare it with what the diskette holds afterwards.
std::vector<uint8_t> entry_bytes(MemoryDiskette &d, unsigned n)
{
    const uint8_t *e = entry_of(d, n);
    return std::vector<uint8_t>(e, e + entry::SIZE);
}

// Refusal and consent run on the same disk, refusal first, because a kept file can still be erased
// afterwards while an erased one could no longer show that a refusal keeps it.
TEST(EraseOp, ClearsTheTypeByteOnlyAndOnlyOnYes)
{
    QuietVolume q;
    two_files(*q.disk, KIND_BASIC);
    std::vector<uint8_t> before = q.disk->image();
    int asked = 0;
    auto no = [&] {
        ++asked;
        return false;
    };
    EXPECT_EQ(erase_file(q.vol, VICTIM, no), EraseResult::Kept);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(q.disk->writes, 0u);
    EXPECT_EQ(erase_file(q.vol, VICTIM, yes), EraseResult::Erased);
    // The copy of the image is changed in one byte, the victim's type byte: where sector 0/1
    // starts in the image plus where the entry starts in that sector. Comparing whole images then
    // catches a stray write anywhere else on the disk, including the rest of the entry.
    before[q.disk->offset(0, 0, 1) + entry_offset(VICTIM)] = 0;
    EXPECT_EQ(q.disk->image(), before);
    EXPECT_TRUE(q.log.reports.empty());
}

TEST(EraseOp, AFailedReadAsksNothingAndAFailedWriteErasesNothing)
{
    QuietVolume q;
    two_files(*q.disk, KIND_BASIC);
    q.disk->fail_sector(0, 0, 1, STATUS_BAD_SECTOR);
    bool asked = false;
    // The callback notes that it was called and also consents, since the assignment yields true.
    // Failed can therefore come only from the unreadable directory sector, not from a refusal.
    EXPECT_EQ(erase_file(q.vol, VICTIM, [&] { return asked = true; }), EraseResult::Failed);
    EXPECT_FALSE(asked);
    EXPECT_EQ(q.log.kinds(), std::vector<Problem>{Problem::BadSector});

    QuietVolume p;
    two_files(*p.disk, KIND_BASIC);
    p.disk->write_protected = true;
    EXPECT_EQ(erase_file(p.vol, VICTIM, yes), EraseResult::Failed);
    // Reads the diskette's own bytes rather than the volume's buffer, since the buffer may already
    // have been changed when the write is turned down.
    EXPECT_EQ(entry_of(*p.disk, VICTIM)[entry::TYPE], KIND_BASIC);
    EXPECT_EQ(p.log.kinds(), std::vector<Problem>{Problem::WriteProtected});
}

// The victim has type 0 here, so its sectors must stay free in the map: 4/2 belongs to the other
// file and counts as taken, 5/1 belongs to the erased one and does not. The 40 reads are the
// directory's four tracks of ten sectors, read once each.
TEST(UndeleteOp, TheDiskMapCountsFilesInUseWithAFigureForEachSector)
{
    QuietVolume q;
    two_files(*q.disk, 0);
    std::vector<unsigned> figures;
    EXPECT_FALSE(build_disk_map(q.vol, [&](unsigned p) { figures.push_back(p); }));
    EXPECT_EQ(sector_used(q.vol.geo, q.vol.map, 4, 2), 1);
    EXPECT_EQ(sector_used(q.vol.geo, q.vol.map, 5, 1), 0);
    // The figure is the share of the 40 directory sectors handled so far, s * 100 / 40 written as
    // s * 10 / 4 and rounded down: sector 1 gives 2, sector 3 gives 7, sector 40 gives 100.
    std::vector<unsigned> expect;
    for (unsigned s = 1; s <= 40; ++s)
        expect.push_back(s * 10 / 4);
    EXPECT_EQ(figures, expect);
    EXPECT_EQ(figures.front(), 2u);
    EXPECT_EQ(figures.back(), 100u);
    EXPECT_EQ(q.disk->reads, 40u);
}

TEST(UndeleteOp, TwoFilesInUseSharingASectorAreReported)
{
    QuietVolume q;
    two_files(*q.disk, KIND_BASIC);
    // Sector 4/2 is already in the other file's map, and the victim is in use in this test, so two
    // live files now claim it. With an erased victim the same bit would be no conflict.
    set_map_bit(*q.disk, VICTIM, {4, 2}, true);
    std::vector<unsigned> figures;
    EXPECT_TRUE(build_disk_map(q.vol, [&](unsigned p) { figures.push_back(p); }));
    EXPECT_EQ(q.log.kinds(), std::vector<Problem>{Problem::DiskMapCorrupt});
    // Both entries lie in the first sector: the build stops there.
    EXPECT_EQ(figures, std::vector<unsigned>{2});
}

// The victim's intact chain is 5/1, 5/2, 5/3, with a count of 3 and those three sectors in its
// map. A case breaks the agreement between chain, count and map in one way, on a disk made afresh,
// so damage does not carry over from one case to the next.
TEST(UndeleteOp, EachErasedFileGetsItsOutcome)
{
    const struct {
        const char *name;
        std::function<void(MemoryDiskette &)> make;
        ErasedFileCheck outcome;
        // Whether the callback given to check_erased_file runs. It stays false only for the
        // overwritten file, whose outcome is settled by comparing its map with the disk map,
        // before the chain is followed.
        bool walked;
        std::vector<Problem> reports;
    } cases[] = {
        {"sound", [](MemoryDiskette &) {}, ErasedFileCheck::Sound, true, {}},
        {"a file in use has taken a sector", [](MemoryDiskette &d) { set_map_bit(d, OTHER, {5, 2}, true); },
         ErasedFileCheck::Overwritten, false, {}},
        {"chain too short", [](MemoryDiskette &d) { set_link(d, {5, 2}, {0, 0}); }, ErasedFileCheck::Corrupt, true, {}},
        {"chain leaves the map", [](MemoryDiskette &d) { set_link(d, {5, 2}, {6, 1}); }, ErasedFileCheck::Corrupt,
         true, {}},
        {"chain loops", [](MemoryDiskette &d) { set_link(d, {5, 2}, {5, 1}); }, ErasedFileCheck::Corrupt, true, {}},
        {"chain longer than the count",
         [](MemoryDiskette &d) {
             // The count and the map are cut down together to two sectors, so they still agree
             // with each other; only the chain, which runs on from 5/2 to 5/3, gives the damage
             // away.
             set_entry_sectors(entry_of(d, VICTIM), 2);
             set_map_bit(d, VICTIM, {5, 3}, false);
         },
         ErasedFileCheck::Corrupt, true, {}},
        {"map names a sector the chain never reaches",
         [](MemoryDiskette &d) { set_map_bit(d, VICTIM, {7, 5}, true); }, ErasedFileCheck::Corrupt, true, {}},
        {"chain through a directory sector",
         [](MemoryDiskette &d) {
             // The chain becomes 5/1, 2/3, 5/3: still three sectors, as the count says. Sector 2/3
             // lies in the directory tracks and has no bit in the victim's map, which now holds
             // just 5/1 and 5/3, and the file must still pass as sound.
             set_link(d, {5, 1}, {2, 3});
             set_link(d, {2, 3}, {5, 3});
             set_map_bit(d, VICTIM, {5, 2}, false);
         },
         ErasedFileCheck::Sound, true, {}},
        {"link to an impossible track", [](MemoryDiskette &d) { set_link(d, {5, 1}, {90, 1}); },
         ErasedFileCheck::ChainUnread, true, {Problem::ImpossibleReadTrack}},
        {"unreadable chain sector", [](MemoryDiskette &d) { d.fail_sector(0, 5, 2, STATUS_CRC); },
         ErasedFileCheck::ChainUnread, true, {Problem::ReadError}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QuietVolume q;
        two_files(*q.disk, 0);
        c.make(*q.disk);
        // The map is built after the damage is done, so that sector 5/2, added to the other file
        // in one of the cases, is already counted as taken when the erased file is checked against
        // it.
        ASSERT_FALSE(build_disk_map(q.vol, nullptr));
        std::vector<uint8_t> before = q.disk->image();
        bool walked = false;
        EXPECT_EQ(check_erased_file(q.vol, VICTIM, [&] { walked = true; }), c.outcome);
        EXPECT_EQ(walked, c.walked);
        EXPECT_EQ(q.log.kinds(), c.reports);
        EXPECT_EQ(q.disk->image(), before);
        // A sound file leaves its directory sector in hand for the restore.
        if (c.outcome == ErasedFileCheck::Sound) {
            EXPECT_EQ(q.vol.cached().track, 0);
            EXPECT_EQ(q.vol.cached().sector, 1);
        }
    }
}

TEST(UndeleteOp, AnUnreadableEntryEndsTheCheck)
{
    QuietVolume q;
    two_files(*q.disk, 0);
    ASSERT_FALSE(build_disk_map(q.vol, nullptr));
    // The fault is set only after the disk map is built, as the build reads this same directory
    // sector and would fail on it first.
    q.disk->fail_sector(0, 0, 1, STATUS_BAD_SECTOR);
    // Drops whatever sector the volume still holds, so that the check has to go to the diskette
    // for the entry and meets the fault.
    q.vol.forget_cache();
    bool walked = false;
    EXPECT_EQ(check_erased_file(q.vol, VICTIM, [&] { walked = true; }), ErasedFileCheck::EntryUnread);
    EXPECT_FALSE(walked);
}

TEST(UndeleteOp, RestoringChecksTheHeaderOfTheFirstFourTypes)
{
    // The victim's entry keeps the header of a BASIC program (byte 211 = 0).
    const struct {
        // Header bytes 0, 1, 2 and 3 go with BASIC, number array, string array and code in that
        // order, and another pairing of these is refused. The snapshot, opentype and execute types
        // are accepted whatever the header says, here with 7, 0 and 9. Type 0 is refused, as it
        // would leave the entry erased.
        uint8_t header_byte, type;
        RestoreResult result;
    } cases[] = {
        {0, KIND_BASIC, RestoreResult::Restored},         {0, KIND_NUMBER_ARRAY, RestoreResult::NotThatType},
        {1, KIND_NUMBER_ARRAY, RestoreResult::Restored},  {2, KIND_STRING_ARRAY, RestoreResult::Restored},
        {3, KIND_CODE, RestoreResult::Restored},          {0, KIND_CODE, RestoreResult::NotThatType},
        {3, KIND_BASIC, RestoreResult::NotThatType},      {7, KIND_SNAP48, RestoreResult::Restored},
        {0, KIND_OPENTYPE, RestoreResult::Restored},      {9, KIND_EXECUTE, RestoreResult::Restored},
        {0, 0, RestoreResult::NotThatType},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "header " << int(c.header_byte) << ", type " << int(c.type));
        QuietVolume q;
        two_files(*q.disk, 0);
        entry_of(*q.disk, VICTIM)[entry::HEADER] = c.header_byte;
        // Taken after the header byte is set, so the type byte is the one difference a successful
        // restore may make; a refused one must leave the entry exactly like this copy.
        std::vector<uint8_t> former = entry_bytes(*q.disk, VICTIM);
        ASSERT_FALSE(build_disk_map(q.vol, nullptr));
        EXPECT_EQ(restore_file(q.vol, VICTIM, c.type), c.result);
        if (c.result == RestoreResult::Restored)
            former[entry::TYPE] = c.type;
        EXPECT_EQ(entry_bytes(*q.disk, VICTIM), former);
        // Once restored, its sectors count as taken.
        EXPECT_EQ(sector_used(q.vol.geo, q.vol.map, 5, 2), c.result == RestoreResult::Restored ? 1 : 0);
    }
}

TEST(UndeleteOp, AFailedWriteRestoresNothing)
{
    QuietVolume q;
    two_files(*q.disk, 0);
    ASSERT_FALSE(build_disk_map(q.vol, nullptr));
    q.disk->write_protected = true;
    EXPECT_EQ(restore_file(q.vol, VICTIM, KIND_BASIC), RestoreResult::Failed);
    EXPECT_EQ(entry_of(*q.disk, VICTIM)[entry::TYPE], 0);
    // The map in memory must not run ahead of the disk: with the type byte still 0 on the
    // diskette, the victim's sectors have to stay free for the checks that follow.
    EXPECT_EQ(sector_used(q.vol.geo, q.vol.map, 5, 2), 0);
    EXPECT_EQ(q.log.kinds(), std::vector<Problem>{Problem::WriteProtected});
}

// Keeps order and repeats and drops the names and values, which the tests compare separately where
// they matter.
std::vector<Finding> kinds_of(const std::vector<CheckFinding> &findings)
{
    std::vector<Finding> k;
    for (const CheckFinding &f : findings)
        k.push_back(f.what);
    return k;
}

// The same findings are expected twice, handed to the callback as they are made and collected in
// the result, so the two cannot drift apart. SharesSectors stands in place of SectorsIntact, and a
// file counts as intact only when its findings are SharingScan, SectorsIntact and ChainIntact.
TEST(CheckOp, FindingsComeAsValuesInTheOrderMade)
{
    using F = Finding;
    const struct {
        const char *name;
        std::function<void(MemoryDiskette &)> make;
        std::vector<Finding> findings;
        // The offending byte of the link: 90 for the link to track 90, 11 for the link to sector
        // 11. It is compared only for ChainBadTrack and ChainBadSector, so the 0 in the other rows
        // is not checked.
        unsigned value; // of the chain finding
        bool intact;
    } cases[] = {
        {"sound", [](MemoryDiskette &) {}, {F::SharingScan, F::SectorsIntact, F::ChainIntact}, 0, true},
        {"type and header byte disagree", [](MemoryDiskette &d) { entry_of(d, VICTIM)[entry::HEADER] = 3; },
         {F::TypeMismatch, F::SharingScan, F::SectorsIntact, F::ChainIntact, F::HeaderMismatch}, 0, false},
        {"another file shares a sector", [](MemoryDiskette &d) { set_map_bit(d, OTHER, {5, 2}, true); },
         {F::SharingScan, F::SharesSectors, F::ChainIntact}, 0, false},
        {"chain ends early", [](MemoryDiskette &d) { set_link(d, {5, 2}, {0, 0}); },
         {F::SharingScan, F::SectorsIntact, F::ChainMissing}, 0, false},
        {"link beyond the last cylinder", [](MemoryDiskette &d) { set_link(d, {5, 1}, {90, 1}); },
         {F::SharingScan, F::SectorsIntact, F::ChainBadTrack}, 90, false},
        {"link to sector 11", [](MemoryDiskette &d) { set_link(d, {5, 2}, {6, 11}); },
         {F::SharingScan, F::SectorsIntact, F::ChainBadSector}, 11, false},
        {"chain loops", [](MemoryDiskette &d) { set_link(d, {5, 2}, {5, 1}); },
         {F::SharingScan, F::SectorsIntact, F::ChainNotInMap}, 0, false},
        {"count one less than the chain", [](MemoryDiskette &d) { set_entry_sectors(entry_of(d, VICTIM), 2); },
         {F::SharingScan, F::SectorsIntact, F::ChainTooLong}, 0, false},
        {"map names a sector the chain never reaches",
         [](MemoryDiskette &d) { set_map_bit(d, VICTIM, {130, 7}, true); },
         {F::SharingScan, F::SectorsIntact, F::MapNotCovered}, 0, false},
        {"snapshot: neither check 1 nor check 4",
         [](MemoryDiskette &d) {
             // A header byte that disagrees with a BASIC type brings TypeMismatch and
             // HeaderMismatch further up. A snapshot with header 7 must bring neither, which shows
             // that both comparisons are left out for this type.
             entry_of(d, VICTIM)[entry::TYPE] = KIND_SNAP48;
             entry_of(d, VICTIM)[entry::HEADER] = 7;
         },
         {F::SharingScan, F::SectorsIntact, F::ChainIntact}, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QuietVolume q;
        two_files(*q.disk, KIND_BASIC);
        c.make(*q.disk);
        std::vector<uint8_t> before = q.disk->image();
        std::vector<Finding> streamed;
        CheckResult r = check_file(q.vol, VICTIM, [&](const CheckFinding &f) { streamed.push_back(f.what); });
        EXPECT_FALSE(r.error);
        EXPECT_EQ(kinds_of(r.findings), c.findings);
        EXPECT_EQ(streamed, c.findings);
        EXPECT_EQ(r.intact(), c.intact);
        for (const CheckFinding &f : r.findings) {
            if (f.what == F::ChainBadTrack || f.what == F::ChainBadSector) {
                EXPECT_EQ(f.value, c.value);
            }
            if (f.what == F::SharesSectors) {
                // Names come as they stand in the directory, padded with spaces to ten characters.
                EXPECT_EQ(f.name, "other     ");
            }
        }
        EXPECT_EQ(q.disk->image(), before);
        EXPECT_EQ(q.disk->writes, 0u);
        EXPECT_TRUE(q.log.reports.empty());
    }
}

TEST(CheckOp, AFailedReadStopsTheChecksWithTheFindingsSoFar)
{
    QuietVolume q;
    two_files(*q.disk, KIND_BASIC);
    q.disk->fail_sector(0, 5, 2, STATUS_BAD_SECTOR);
    CheckResult r = check_file(q.vol, VICTIM, nullptr);
    EXPECT_TRUE(r.error);
    // None of the findings made so far speaks against the file, so it is the error alone that must
    // keep a half-finished check from passing as intact.
    EXPECT_FALSE(r.intact());
    EXPECT_EQ(kinds_of(r.findings), (std::vector<Finding>{Finding::SharingScan, Finding::SectorsIntact}));
    EXPECT_EQ(q.log.kinds(), std::vector<Problem>{Problem::BadSector});
}

// Files 1 to 60 on a sector each, entry 40 left free; file 7 also claims
// the sectors of files 3 and 50, and the free entry 40 that of file 9.
void sixty_files(MemoryDiskette &d)
{
    // File n lies on track 4 + (n - 1) / 10, sector (n - 1) % 10 + 1: file 3 on 4/3, file 9 on
    // 4/9, file 50 on 8/10. The map bits set below rely on these places.
    for (unsigned n = 1; n <= 60; ++n)
        put_file(d, n, KIND_CODE, ("f" + std::to_string(n)).c_str(),
                 {{static_cast<uint8_t>(4 + (n - 1) / 10), static_cast<uint8_t>((n - 1) % 10 + 1)}});
    // Clears the type byte only; the entry keeps its name, its chain and its map, so it can still
    // be checked as a file.
    entry_of(d, 40)[entry::TYPE] = 0;
    set_map_bit(d, 7, {4, 3}, true);
    set_map_bit(d, 7, {8, 10}, true);
    set_map_bit(d, 40, {4, 9}, true);
}

TEST(CheckOp, EveryFileOfADiskInOnePassOverTheDirectory)
{
    QuietVolume q;
    sixty_files(*q.disk);
    unsigned directory_reads = 0;
    // Counts reads of side 0, cylinders 0 to 3, where the directory lies. It is set before the
    // DiskCheck exists so that reads made while constructing it count too.
    q.disk->on_read = [&](int head, int cylinder, int) { directory_reads += head == 0 && cylinder < 4; };
    // One object serves all 60 checks, so the directory's maps are gathered once: at most 40 reads
    // for them and 60 for the entries. Reading the directory afresh for each file would take 60 *
    // 40 = 2400.
    DiskCheck disk(q.vol);
    std::vector<std::vector<std::string>> sharers(61);
    for (unsigned n = 1; n <= 60; ++n) {
        CheckResult r = disk.check(n, nullptr);
        ASSERT_FALSE(r.error);
        for (const CheckFinding &f : r.findings)
            if (f.what == Finding::SharesSectors)
                sharers[n].push_back(f.name);
    }
    // Each directory sector once for the maps, and each file's entry.
    EXPECT_LE(directory_reads, 40u + 60u);
    for (unsigned n = 1; n <= 60; ++n) {
        SCOPED_TRACE(n);
        std::vector<std::string> expect;
        if (n == 3 || n == 50)
            expect = {"f7        "};
        else if (n == 7)
            expect = {"f3        ", "f50       "};
        else if (n == 9)
            expect = {}; // entry 40 is free: it shares nothing
        else if (n == 40)
            expect = {"f9        "}; // a free entry's map is still compared
        EXPECT_EQ(sharers[n], expect);
    }

    // Another disk in the drive: its directory is read again.
    auto other = std::make_unique<MemoryDiskette>();
    sixty_files(*other);
    // File 12 has its one sector at 5/2. The extra bit 4/1 is file 1's sector, hence
    // SharesSectors, and file 12's chain never reaches it, hence MapNotCovered. On the first disk
    // file 12 shared nothing, so maps kept from that disk would give a different answer.
    set_map_bit(*other, 12, {4, 1}, true);
    q.bay.insert(0, std::move(other), true);
    q.log.answer = true; // the change is accepted
    CheckResult r = disk.check(12, nullptr);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(kinds_of(r.findings),
              (std::vector<Finding>{Finding::SharingScan, Finding::SharesSectors, Finding::MapNotCovered}));
}

TEST(FormatOp, FormatsAndVerifiesEachTrackSideInOrderWithItsFigure)
{
    auto flaky = std::make_unique<FlakyDiskette>();
    // The reference is taken before the pointer is moved into the volume; the diskette itself
    // stays where it is, so the reference remains good as long as the volume keeps it.
    FlakyDiskette &d = *flaky;
    // Filled with a byte other than zero, so that the zeros found afterwards can only come from
    // the format.
    std::fill(d.image().begin(), d.image().end(), 0xE5);
    QuietVolume q(std::move(flaky));
    // Puts a sector in the cache first; otherwise the later test that the format empties it would
    // pass without showing anything.
    ASSERT_FALSE(q.vol.load_sector(0, 1));
    std::vector<FormatProgress> seen;
    EXPECT_FALSE(format_disk(q.vol, [&](const FormatProgress &p) { seen.push_back(p); }));
    EXPECT_TRUE(q.vol.cache_empty());
    EXPECT_TRUE(std::all_of(d.image().begin(), d.image().end(), [](uint8_t b) { return b == 0; }));
    ASSERT_EQ(seen.size(), 320u);
    for (size_t i = 0; i < seen.size(); ++i) {
        // 80 tracks with two sides give 160 track sides, and each is reported twice, once for the
        // format and once for the verify: 320 reports. Report 15 belongs to side 7, which is track
        // 3, head 1, verifying, at 7 * 100 / 160 = 4 percent.
        size_t side = i / 2;
        ASSERT_EQ(seen[i].track, side / 2) << i;
        ASSERT_EQ(seen[i].head, side % 2) << i;
        ASSERT_EQ(seen[i].percent, side * 100 / 160) << i;
        ASSERT_EQ(seen[i].verifying, i % 2 == 1) << i;
    }
    // The figure counts the track sides finished before the current one, so the last is 159 * 100
    // / 160 = 99 and 100 is never reported.
    EXPECT_EQ(seen.back().percent, 99u);
    EXPECT_TRUE(q.log.reports.empty());
}

TEST(FormatOp, FiveFailedAttemptsAreReportedAndEndTheFormat)
{
    const struct {
        // How often the drive fails at track 3, head 1 before it succeeds. Four failures leave the
        // fifth attempt to succeed, so the format goes on without a report; the fifth failure ends
        // it.
        int format_failures, verify_failures;
        bool failed;
        // Compared only when the format fails; in the rows with four failures it has no effect.
        Problem report;
        // Track 3, head 1 has 3 * 2 + 1 = 7 track sides before it, with two reports each. A failed
        // format adds one report, 15 in all, and a failed verify two, 16. The full 320 after four
        // failures shows that repeated attempts are not reported again.
        size_t progress;
    } cases[] = {
        {5, 0, true, Problem::FormatFailed, 2 * 7 + 1},
        {4, 0, false, Problem::FormatFailed, 320},
        {0, 5, true, Problem::VerifyFailed, 2 * 7 + 2},
        {0, 4, false, Problem::VerifyFailed, 320},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.format_failures << " format and " << c.verify_failures << " verify failures");
        auto flaky = std::make_unique<FlakyDiskette>();
        flaky->fail_cylinder = 3;
        flaky->fail_head = 1;
        flaky->format_failures = c.format_failures;
        flaky->verify_failures = c.verify_failures;
        FlakyDiskette &d = *flaky;
        QuietVolume q(std::move(flaky));
        size_t progress = 0;
        DiskError e = format_disk(q.vol, [&](const FormatProgress &) { ++progress; });
        EXPECT_EQ(static_cast<bool>(e), c.failed);
        EXPECT_EQ(progress, c.progress);
        EXPECT_EQ(q.log.kinds(), c.failed ? std::vector<Problem>{c.report} : std::vector<Problem>{});
        // The report names the track side that failed and the drive's
        // answer to the last attempt.
        if (c.failed) {
            EXPECT_EQ(q.log.reports[0].a, 3u);
            EXPECT_EQ(q.log.reports[0].b, 1u);
            EXPECT_EQ(q.log.reports[0].c, unsigned{STATUS_CRC});
        }
        // Two resets before the first track side, one after a failure.
        EXPECT_EQ(d.resets, c.failed ? 3u : 2u);
    }
}

// The listing, the check, erase, undelete and format one after the other
// on one disk, every report kept in the log and nothing printed.
TEST(OpsWithoutConsole, FormatListCheckEraseAndUndelete)
{
    auto flaky = std::make_unique<FlakyDiskette>();
    std::fill(flaky->image().begin(), flaky->image().end(), 0xE5);
    QuietVolume q(std::move(flaky));
    Volume &v = q.vol;
    // Gives a row of number, name, sector count and type for each entry listed, then the free
    // space, so that a whole listing can be compared at once.
    auto listed = [&] {
        std::vector<std::string> rows;
        Listing l = list_directory(v, [&](const ListedEntry &e) {
            rows.push_back(std::to_string(e.info.filenumber) + " " + e.info.filename + " " +
                           std::to_string(e.sectors) + " " + std::to_string(e.info.filetype));
        });
        EXPECT_FALSE(l.error);
        rows.push_back(std::to_string(l.free_kbytes) + " K");
        return rows;
    };

    EXPECT_FALSE(format_disk(v, nullptr));
    EXPECT_EQ(listed(), std::vector<std::string>{"780 K"});

    two_files(*q.disk, KIND_CODE);
    // two_files writes straight to the diskette, past the volume, so a directory sector cached
    // from the freshly formatted disk would hide the new entries.
    v.forget_cache();
    const std::vector<uint8_t> written = q.disk->image();
    // Free space is half a Kbyte a sector, rounded down: of 1560 data sectors the files take 2 +
    // 3, and 1555 / 2 gives 777.
    EXPECT_EQ(listed(), (std::vector<std::string>{"1 other      2 4", "2 victim     3 4", "777 K"}));
    EXPECT_TRUE(check_file(v, VICTIM, nullptr).intact());

    EXPECT_EQ(erase_file(v, VICTIM, yes), EraseResult::Erased);
    // The erased file is still listed, with type 0 and its old count, but its 3 sectors are free
    // again: 1558 / 2 = 779.
    EXPECT_EQ(listed(), (std::vector<std::string>{"1 other      2 4", "2 victim     3 0", "779 K"}));

    // The map has to be built after the erase; one made earlier would still count the victim's own
    // sectors as taken.
    EXPECT_FALSE(build_disk_map(v, nullptr));
    EXPECT_EQ(check_erased_file(v, VICTIM, nullptr), ErasedFileCheck::Sound);
    EXPECT_EQ(restore_file(v, VICTIM, KIND_CODE), RestoreResult::Restored);
    // Erasing and restoring with the former type must bring back the disk byte for byte, as both
    // change the type byte alone.
    EXPECT_EQ(q.disk->image(), written);
    EXPECT_TRUE(q.log.reports.empty());
}

} // namespace
