// import_tape, export_tap and screen_of on a disk in memory, with no
// console: the files of a tape stored and given back byte for byte, damaged
// blocks and refused files, name clashes, and the pictures of screens.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/directory.h"
#include "core/volume.h"
#include "formats/screen_png.h"
#include "formats/screen_pixels.h"
#include "formats/tape_builders.h"
#include "ops/read_file.h"
#include "ops/tape_files.h"
#include "ops/target_scan.h"
#include "ops/write_file.h"
#include "platform/memory_diskette.h"
#include "support/blank_disk_test.h"

namespace {

// Drives tape import, tape export and screen pictures against an in-memory disk and checks the
// results from the disk side. Tape bytes go in through import, or files are put straight on the
// disk with store, and are then read back by entry number. On an empty disk the entries fill from
// 1 upwards, so the order of the store calls or of the blocks on the tape decides which number a
// test must use. The fixture's ui records questions and problems and supplies the answers, and
// lines keeps the names passed to the copying step.
class TapeFiles : public BlankDiskTest {
protected:
    // The tape is named "game" here, and that name comes back in the reports about damaged blocks.
    TapeImported import(const Bytes &tap, TapeKind kind = TapeKind::Tap)
    {
        TapeImportSteps steps;
        // Only the step it looks at: the others are optional.
        steps.copying = [this](const std::string &name) { lines.push_back(name); };
        return import_tape(vol, tap, kind, "game", steps);
    }
    // A file written straight onto the disk.
    void store(const char *name, uint8_t type, const Bytes &bytes, uint16_t start = 0)
    {
        NewFile f = file_named(name, type);
        f.start = start;
        Target target;
        // The scan has to run before the write because it fills in target, which tells write_file
        // where the file goes. A failed ASSERT leaves only this helper, so the calling test
        // carries on and fails again at its later checks.
        ASSERT_EQ(target_scan(vol, f.name, target, [](unsigned) {}), ScanResult::Done);
        ASSERT_EQ(write_file(vol, f, target, bytes), StoreResult::Stored);
    }
    // Names in the order their copying began. import appends and does not clear, so a test that
    // imports twice finds the names of both runs.
    std::vector<std::string> lines;
};

// Covers the round trip: the counts are per header and data pair, not per block, and the last
// check needs the export to rebuild headers, padding of names and checksums exactly.
TEST_F(TapeFiles, StandardPairsBecomeFilesOfTheirTypesAndGoBackAsTheSameTape)
{
    const std::vector<Pair> pairs = standard_pairs();
    const Bytes tap = tap_of_pairs(pairs);
    const TapeImported done = import(tap);
    EXPECT_EQ(done.stored, pairs.size());
    EXPECT_EQ(done.not_stored, 0u);
    EXPECT_FALSE(done.failed);
    EXPECT_TRUE(ui.reports.empty());
    ASSERT_EQ(lines.size(), pairs.size());

    std::vector<unsigned> entries;
    for (unsigned n = 1; n <= pairs.size(); ++n) {
        // Entries count from 1 and the vector from 0, so entry 5 is pairs[4].
        const Pair &p = pairs[n - 1];
        SCOPED_TRACE(p.name);
        EXPECT_EQ(lines[n - 1], p.name);
        const DiskFile f = read(n);
        // The directory's type is the tape's type plus one, while the header stored in front of
        // the data keeps the tape's own number, as the type_code check below shows.
        EXPECT_EQ(f.type, p.type + 1);
        EXPECT_EQ(f.name_string(), p.name);
        const std::optional<FileHeader> h = file_header(f);
        ASSERT_TRUE(h);
        EXPECT_EQ(h->type_code, p.type);
        EXPECT_EQ(h->length, p.body.size());
        EXPECT_EQ(body_of(f), p.body);
        entries.push_back(n);
    }
    // The program keeps its auto-start line and its length without
    // variables; code its start.
    const std::optional<FileHeader> prog = file_header(read(1));
    ASSERT_TRUE(prog);
    EXPECT_EQ(prog->auto_run, 10);
    EXPECT_EQ(prog->prog_len, 30);
    EXPECT_EQ(prog->start, BASIC_START);
    // value_or keeps a missing header from being dereferenced; the default one then goes into the
    // comparison.
    EXPECT_EQ(file_header(read(5)).value_or(FileHeader{}).start, 32768);

    const TapeExported back = export_tap(vol, entries);
    EXPECT_FALSE(back.failed);
    EXPECT_TRUE(back.refused.empty());
    EXPECT_EQ(back.bytes, tap);
}

TEST_F(TapeFiles, ADamagedBlockWritesNothingAndTheOthersAreStored)
{
    std::vector<Pair> pairs = standard_pairs();
    struct Case {
        const char *what;
        Bytes damaged_data; // the data block of pair 2 as on the tape
        TapeEvent event;
    };
    // Flipping one bit of the last byte spoils the checksum alone: the flag, the data and the
    // length still agree with the header.
    Bytes bad_sum = rom_block(0xFF, pairs[2].body);
    bad_sum.back() ^= 1;
    // One extra byte goes in before rom_block adds the checksum, so the block itself is sound. It
    // disagrees only with the header block, which is built below from the size of p.body.
    Bytes longer = pairs[2].body;
    longer.push_back(0);
    const Case cases[] = {
        {"wrong checksum", bad_sum, TapeEvent::BadChecksum},
        {"length disagrees", rom_block(0xFF, longer), TapeEvent::LengthMismatch},
    };
    // What the disk holds when the damaged pair is not on the tape at all.
    std::vector<Pair> without = pairs;
    without.erase(without.begin() + 2);
    import(tap_of_pairs(without));
    // Comparing whole images proves more than the file count: a damaged pair that had used up an
    // entry or a sector would leave a different disk.
    const std::vector<uint8_t> expected = disk->image();

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs an empty disk, or the files of the run before would clash by name and
        // the image could not match.
        new_disk();
        std::vector<Bytes> blocks;
        for (size_t i = 0; i < pairs.size(); ++i) {
            const Pair &p = pairs[i];
            blocks.push_back(header_block(p.type, p.name, static_cast<unsigned>(p.body.size()), p.param1, p.param2));
            // Only the third pair gets the damaged block. Pairs take two blocks each, so index 2
            // is blocks 2 * 2 + 1 = 5 and 6 when counted from 1.
            blocks.push_back(i == 2 ? c.damaged_data : rom_block(0xFF, p.body));
        }
        const TapeImported done = import(tap_of(blocks));
        EXPECT_EQ(done.stored, pairs.size() - 1);
        EXPECT_EQ(done.not_stored, 1u);
        ASSERT_EQ(ui.reports.size(), 1u);
        EXPECT_EQ(ui.reports[0].what, Problem::TapeBlockDamaged);
        EXPECT_EQ(ui.reports[0].name, "game");
        EXPECT_EQ(ui.reports[0].b, static_cast<unsigned>(c.event));
        EXPECT_TRUE(ui.reports[0].a == 5 || ui.reports[0].a == 6) << ui.reports[0].a; // the pair's blocks
        EXPECT_TRUE(disk->image() == expected);
    }
}

TEST_F(TapeFiles, BlocksWithoutAHeaderOrOfAnotherFlagAreCodeWithAWarning)
{
    // Neither block has a header to give it a name, so the importer makes one up and the report
    // carries it; the checks below compare the two. In both reports a is the block's number from
    // 1, and for the second b is its flag.
    const Bytes tap = tap_of({rom_block(0xFF, pattern(100, 1)), rom_block(0x42, pattern(50, 2))});
    const TapeImported done = import(tap);
    EXPECT_EQ(done.stored, 2u);
    ASSERT_EQ(ui.kinds(), (std::vector<Problem>{Problem::TapeNoHeader, Problem::TapeOtherFlag}));
    EXPECT_EQ(ui.reports[0].a, 1u);
    EXPECT_EQ(ui.reports[1].a, 2u);
    EXPECT_EQ(ui.reports[1].b, 0x42u);
    const DiskFile first = read(1), second = read(2);
    EXPECT_EQ(first.type, KIND_CODE);
    EXPECT_EQ(first.name_string(), ui.reports[0].name);
    EXPECT_EQ(body_of(first), pattern(100, 1));
    EXPECT_EQ(second.name_string(), ui.reports[1].name);
    EXPECT_EQ(body_of(second), pattern(50, 2));
}

TEST_F(TapeFiles, BlocksNoLoaderCanReadAreCounted)
{
    const Pair p = standard_pairs()[4];
    Tzx tzx;
    // The tone before the pair and the pulses after it make the two skipped blocks, and the pair
    // between them must still be joined into one file.
    tzx.tone(2168, 100)
        .standard(header_block(p.type, p.name, static_cast<unsigned>(p.body.size()), p.param1, p.param2))
        .standard(rom_block(0xFF, p.body))
        .pulses({600, 600});
    const TapeImported done = import(tzx.bytes, TapeKind::Tzx);
    EXPECT_EQ(done.stored, 1u);
    EXPECT_EQ(done.skipped, 2u);
    EXPECT_EQ(body_of(read(1)), p.body);
}

TEST_F(TapeFiles, ANameOnTheDiskIsAskedAboutAndReplacedOnceTheNewFileIsWritten)
{
    const Pair p = standard_pairs()[4]; // "game code "
    // The shorter name clashes with the tape's ten-character one because names on the disk are
    // padded with spaces. An opentype file has no header in its data, so old.data can be compared
    // with the pattern directly further down.
    store("game code", KIND_OPENTYPE, pattern(3000, 9));
    const Bytes tap = tap_of_pairs({p});

    // No: the old file stays and nothing is written.
    ui.answers = {false};
    const std::vector<uint8_t> before = disk->image();
    TapeImported done = import(tap);
    EXPECT_EQ(done.stored, 0u);
    // A refusal by the user has its own count and does not appear in not_stored, which the damaged
    // pair above does raise.
    EXPECT_EQ(done.declined, 1u);
    EXPECT_EQ(done.not_stored, 0u);
    EXPECT_EQ(ui.kinds(), std::vector<Problem>{Problem::FileExists});
    EXPECT_TRUE(disk->image() == before);

    // Yes: while the new file is written the old one is whole; then the new
    // entry takes its place.
    ui.reports.clear();
    bool old_whole_when_written = false;
    TapeImportSteps steps;
    steps.copying = [](const std::string &) {};
    steps.figure = [](unsigned) {};
    // This step runs after the new data is on the disk but before the old entry is given up, so
    // entry 1 must still read as the old file. An import that freed the old file first would fail
    // here.
    steps.written = [&] {
        DiskFile old;
        old_whole_when_written = read_file(vol, 1, old) == ReadResult::Read && old.data == pattern(3000, 9);
    };
    done = import_tape(vol, tap, TapeKind::Tap, "game", steps);
    EXPECT_EQ(done.stored, 1u);
    EXPECT_TRUE(old_whole_when_written);
    DiskFile none;
    // The new file ends up in entry 1, not beside the old one in entry 2.
    EXPECT_EQ(read_file(vol, 2, none), ReadResult::NoFile);
    const DiskFile now = read(1);
    EXPECT_EQ(now.type, KIND_CODE);
    EXPECT_EQ(body_of(now), p.body);
}

TEST_F(TapeFiles, FilesATapeCannotHoldAreRefusedAndTheOthersWritten)
{
    store("CODE", KIND_CODE, pattern(300, 1), 40000);
    store("SNAP", KIND_SNAP48, pattern(49152, 2));
    // 70000 bytes do not fit the two-byte length of a tape header, which ends at 65535. Refusals
    // are listed by entry and leave failed unset, so the files around them are still written.
    store("BIG", KIND_OPENTYPE, pattern(70000, 3));
    store("SMALL", KIND_OPENTYPE, pattern(500, 4));
    const std::vector<unsigned> entries{1, 2, 3, 4};
    const TapeExported out = export_tap(vol, entries);
    EXPECT_FALSE(out.failed);
    ASSERT_EQ(out.refused.size(), 2u);
    EXPECT_EQ(out.refused[0].entry, 2u);
    EXPECT_EQ(out.refused[0].name, "SNAP      ");
    EXPECT_EQ(out.refused[0].reason, TapeRefusal::Snapshot);
    EXPECT_EQ(out.refused[1].entry, 3u);
    EXPECT_EQ(out.refused[1].reason, TapeRefusal::TooLong);

    // The tape holds the other two, opentype as bytes.
    const TapeContents tape = read_tape(out.bytes, TapeKind::Tap, "out");
    ASSERT_EQ(tape.items.size(), 2u);
    EXPECT_EQ(body_of(*tape.items[0].file), pattern(300, 1));
    // A tape header has no type for opentype, so SMALL comes back as code with its bytes
    // unchanged.
    EXPECT_EQ(tape.items[1].file->type, KIND_CODE);
    EXPECT_EQ(body_of(*tape.items[1].file), pattern(500, 4));
}

TEST_F(TapeFiles, ScreensOfCodeFilesAndSnapshotsArePictures)
{
    const Bytes shown = test_screen(7), other = test_screen(8);
    store("SCREEN", KIND_CODE, shown, 16384);
    // A 48K image starts with the screen; a 128K one shows bank 7 when the
    // port byte says so.
    Bytes snap48 = pattern(snapshot_image::SIZE_48K, 1);
    std::copy(shown.begin(), shown.end(), snap48.begin());
    store("SNAP48", KIND_SNAP48, snap48);
    Bytes snap128 = pattern(snapshot_image::SIZE_128K, 2);
    snap128[snapshot_image::PORT] = snapshot_image::SHADOW_SCREEN;
    // Bank 5, the normal screen, gets a different picture, so reading the wrong bank shows up as
    // wrong pixels.
    std::copy(other.begin(), other.end(), snap128.begin() + snapshot_image::BANKS + 5 * snapshot_image::BANK);
    std::copy(shown.begin(), shown.end(), snap128.begin() + snapshot_image::BANKS + 7 * snapshot_image::BANK);
    store("SNAP128", KIND_SNAP128, snap128);
    // A +D screen: its header, then the screen, to the end of the sector.
    Bytes plus_d{3, 0x00, 0x1B, 0x00, 0x40, 0, 0, 0, 0};
    // Low byte first, the header's length is 0x1B00 = 6912 and its start 0x4000 = 16384, the size
    // and address of a Spectrum screen.
    plus_d.insert(plus_d.end(), shown.begin(), shown.end());
    store("SCREEN7", KIND_SCREEN, plus_d);
    // One byte longer than a screen at the same address: the start alone must not make a code file
    // a picture.
    store("NOTSCREEN", KIND_CODE, pattern(6913, 3), 16384);

    for (unsigned n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> png;
        ASSERT_EQ(screen_of(vol, n, png), ScreenResult::Shown);
        EXPECT_TRUE(decoded(png) == expected_pixels(shown));
    }
    std::vector<uint8_t> png;
    EXPECT_EQ(screen_of(vol, 5, png), ScreenResult::NoScreen);
    // Nothing was stored as entry 6, and an empty entry gives the same answer as a file that is no
    // screen. Neither call may put bytes into png.
    EXPECT_EQ(screen_of(vol, 6, png), ScreenResult::NoScreen);
    EXPECT_TRUE(png.empty());
}

} // namespace
