// Formatting: every track side formatted and verified in order, the retries,
// the two failure messages, and the image back ends left all zeros.
#include <fstream>
#include <iterator>

#include "core/directory.h"
#include "menus/cat_disk.h"
#include "menus/select_files.h"
#include "menus/utils.h"
#include "ops/undelete.h"
#include "platform/raw_image.h"
#include "support/maintenance_disks.h"
#include "support/scenario.h"

namespace {

// Formats disks through form() and checks the order of the work, the retries, the messages and the
// zeroed result. Test disks are first filled with 0xE5, so a sector that was missed shows up.
// form() takes its track and side counts from the volume's geometry, so a test with another size
// sets both the geometry and a matching disk before the call. Later steps list the formatted disk
// or build its map, to show that zeros really read as an empty directory.
class Format : public Scenario {
protected:
    // A disk of the given geometry full of 0xE5, so that formatting shows.
    FlakyDiskette &flaky(int cylinders = 80, int heads = 2)
    {
        // The bay takes ownership of the disk; the raw pointer is taken before the move and stays
        // good only while the bay holds that disk. The base class's disk pointer is redirected
        // too, so it does not go on naming the former one.
        auto d = std::make_unique<FlakyDiskette>(cylinders, heads);
        FlakyDiskette *p = d.get();
        std::fill(p->image().begin(), p->image().end(), 0xE5);
        bay.insert(0, std::move(d), false);
        disk = p;
        return *p;
    }
    static bool all_zero(const std::vector<uint8_t> &bytes)
    {
        // Also true for an empty vector, so the image file test checks the size separately.
        return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
    }
};

TEST_F(Format, StandardDiskGets160TrackSidesFormattedAndVerifiedInOrder)
{
    FlakyDiskette &d = flaky();
    keys("y");
    form(vol());
    EXPECT_EQ(d.formats, 160u);
    EXPECT_EQ(d.verifies, 160u);
    EXPECT_TRUE(all_zero(d.image()));
    EXPECT_EQ(d.media_cylinder, 79);
    EXPECT_EQ(d.media_sectors, 10);
    EXPECT_EQ(d.resets, 2u);
    // Sectors cached before the format no longer match the disk and must not be served afterwards.
    EXPECT_TRUE(vol().cache_empty());
    const std::string &out = output();
    // The percentage is track sides done * 100 / 160, rounded down: side 2 gives 1, side 159 gives
    // 99. F shows while a side is formatted; the backspace lets V take its place for the verify.
    EXPECT_EQ(out.rfind("\fFormat disk in A: (Y/N)?\fFormatting A:\n80 tracks, 10 sectors per track, "
                        "double sided.\n\rTrack:0 Head:0   0% F\bV\rTrack:0 Head:1   0% F\bV"
                        "\rTrack:1 Head:0   1% F\bV",
                        0),
              0u);
    EXPECT_TRUE(out.ends_with("\rTrack:79 Head:1  99% F\bV"));
    EXPECT_EQ(row(3), "Track:79 Head:1  99% V");
    // Track side k is cylinder k / 2, head k % 2; its sectors 1 to 10 in
    // order, each of size code 2.
    ASSERT_EQ(d.fields_seen.size(), 160u);
    // Samples the first two sides, one in the middle and the last. Side 75, for example, must be
    // cylinder 37, head 1.
    for (size_t k : {0u, 1u, 75u, 159u})
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(d.fields_seen[k][4 * i], k / 2);
            EXPECT_EQ(d.fields_seen[k][4 * i + 1], k % 2);
            EXPECT_EQ(d.fields_seen[k][4 * i + 2], i + 1);
            EXPECT_EQ(d.fields_seen[k][4 * i + 3], 2);
        }
    // No file to offer, erased or in use, and every data sector free.
    for (uint8_t caller : {SELECT_ERASE, SELECT_UNDELETE}) {
        file_info list[80];
        con->clear_output();
        keys(" ");
        EXPECT_EQ(select_files(vol(), list, caller), 0);
        EXPECT_TRUE(output().ends_with("No files were found!\nPress any key."));
    }
    // A false result means that no error occurred; the map can be trusted only after that.
    ASSERT_FALSE(build_disk_map(vol(), nullptr));
    EXPECT_TRUE(map_empty(vol().map));
}

TEST_F(Format, OtherGeometriesFormatOnlyTheirTrackSides)
{
    // The percentage is always measured against 160 sides, as (2 * track + head) * 100 / 160, so
    // smaller disks do not finish near 100: track 79 head 0 gives 158 * 100 / 160 = 98, and track
    // 39 head 1 gives 79 * 100 / 160 = 49.
    struct Case {
        uint8_t tracks, sides;
        unsigned sides_formatted;
        const char *heading, *last;
    } cases[] = {
        {80, 1, 80, "80 tracks, 10 sectors per track, single sided.\n", "Track:79 Head:0  98% V"},
        {40, 2, 80, "40 tracks, 10 sectors per track, double sided.\n", "Track:39 Head:1  49% V"},
        {40, 1, 40, "40 tracks, 10 sectors per track, single sided.\n", "Track:39 Head:0  48% V"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.heading);
        con->clear_output();
        vol().geo.tracks = c.tracks;
        vol().geo.sides = c.sides;
        FlakyDiskette &d = flaky(c.tracks, c.sides);
        keys("Y");
        form(vol());
        EXPECT_EQ(d.formats, c.sides_formatted);
        EXPECT_EQ(d.verifies, c.sides_formatted);
        EXPECT_TRUE(all_zero(d.image()));
        EXPECT_NE(output().find(c.heading), std::string::npos);
        EXPECT_EQ(row(3), c.last);
    }
}

TEST_F(Format, AnsweringNoFormatsNothing)
{
    FlakyDiskette &d = flaky();
    // Neither q nor the cursor key answers the question; only the n ends it, before the drive is
    // touched.
    keys("q\x1b[An");
    form(vol());
    EXPECT_EQ(d.formats, 0u);
    EXPECT_EQ(d.accesses, 0u);
    EXPECT_EQ(output(), "\fFormat disk in A: (Y/N)?");
}

TEST_F(Format, FiveFailuresAreReportedAndFourAreNot)
{
    // The failing track side is cylinder 3, head 1: seven sides before it.
    struct Case {
        // Five failures on one side end the format, while four are made good by the fifth try. The
        // sums are the sides that pass plus the tries on the failing one. A failed verify is
        // repeated without formatting again: five verify failures still leave 8 formats, against 7
        // + 5 verifies.
        int format_failures, verify_failures;
        unsigned formats, verifies;
        const char *message;
    } cases[] = {
        {5, 0, 7 + 5, 7, "\nFormat failed......\nPress any key"},
        {4, 0, 160 + 4, 160, nullptr},
        {0, 5, 8, 7 + 5, "\nVerify failed......\nPress any key"},
        {0, 4, 160, 160 + 4, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.format_failures << " format and " << c.verify_failures
                                        << " verify failures");
        con->clear_output();
        FlakyDiskette &d = flaky();
        d.fail_cylinder = 3;
        d.fail_head = 1;
        d.format_failures = c.format_failures;
        d.verify_failures = c.verify_failures;
        // A failure waits for one key; a success waits for none.
        keys(c.message ? "y " : "y");
        form(vol());
        EXPECT_FALSE(con->keys_left());
        EXPECT_EQ(d.formats, c.formats);
        EXPECT_EQ(d.verifies, c.verifies);
        const std::string &out = output();
        if (c.message) {
            // The V appears only if the side was formatted and its verify had begun.
            EXPECT_TRUE(out.ends_with(std::string("\rTrack:3 Head:1   4% F") +
                                      (c.verify_failures ? "\bV" : "") + c.message));
            EXPECT_EQ(d.resets, 3u);
            // Nothing after the failing side is formatted.
            EXPECT_EQ(d.image()[d.offset(0, 4, 1)], 0xE5);
            // Cylinder 2, head 1 was finished before the failure and stays zeroed; nothing is
            // rolled back.
            EXPECT_EQ(d.image()[d.offset(1, 2, 10)], 0);
        } else {
            EXPECT_EQ(out.find("failed"), std::string::npos);
            EXPECT_TRUE(all_zero(d.image()));
            EXPECT_EQ(d.resets, 2u);
        }
    }
}

TEST_F(Format, WriteProtectedDiskFailsAtTheFirstTrackSide)
{
    disk->write_protected = true;
    keys("y ");
    form(vol());
    // Write protection gets the same five tries as other format failures and asks no question of
    // its own, so the verify is never reached.
    EXPECT_EQ(disk->formats, 5u);
    EXPECT_EQ(disk->verifies, 0u);
    EXPECT_TRUE(output().ends_with("\rTrack:0 Head:0   0% F\nFormat failed......\nPress any key"));
}

TEST_F(Format, EmptyDriveReportsTheFormatFailure)
{
    bay.insert(0, nullptr, false);
    // The disk that this pointer named has left the bay, so it is cleared rather than left
    // dangling.
    disk = nullptr;
    keys("y ");
    form(vol());
    EXPECT_TRUE(output().ends_with("\nFormat failed......\nPress any key"));
}

TEST_F(Format, ImageFilesOfEachKindAreLeftAllZeros)
{
    // Sizes are tracks * sides * 10 sectors * 512 bytes: 80 * 2 gives 819200, 40 * 1 gives 204800.
    // The two-sided size is tried in both track orders.
    struct Case {
        RawImage::Order order;
        size_t size;
        uint8_t tracks, sides;
    } cases[] = {
        {RawImage::Order::Alternating, 819200, 80, 2},
        {RawImage::Order::SideBySide, 819200, 80, 2},
        {RawImage::Order::Alternating, 409600, 80, 1},
        {RawImage::Order::Alternating, 204800, 40, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, order " << static_cast<int>(c.order));
        write_pc_file("disk.img", std::vector<uint8_t>(c.size, 0xE5));
        std::string error;
        auto image = RawImage::open(pc_path("disk.img"), c.order, OpenFor::Writing, error);
        ASSERT_TRUE(image) << error;
        bay.insert(0, std::move(image), false);
        disk = nullptr;
        vol().geo.tracks = c.tracks;
        vol().geo.sides = c.sides;
        keys("y");
        form(vol());
        // The image is closed before the file is read back, so the check sees what the back end
        // finally left on the PC disk.
        bay.close();
        std::vector<uint8_t> after = read_pc_file("disk.img");
        EXPECT_EQ(after.size(), c.size);
        EXPECT_TRUE(all_zero(after));
        EXPECT_EQ(output().find("failed"), std::string::npos);
    }
}

// A disk whose every byte is 0xE5 lists 80 entries; once formatted it
// lists none and all of its space is free.
TEST_F(Format, ListingAfterFormattingShowsNoFileAndAllSpaceFree)
{
    flaky();
    keys("y");
    form(vol());
    con->clear_output();
    keys(" ");
    EXPECT_EQ(cat_disk(vol()), 1);
    // 160 track sides less the 4 directory tracks leave 156 * 10 sectors of half a kilobyte, which
    // is 780.
    EXPECT_EQ(output(), "\f\n780 free Kbytes left.\nPress any key to continue.");
}

} // namespace
