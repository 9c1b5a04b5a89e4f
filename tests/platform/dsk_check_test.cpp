// The .dsk/.edsk structure check: sound files of both kinds pass (made
// here from the layout, and by dskform as a black box), and every field
// it guards is refused by name when it lies, as in the hostile fixtures.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dsk_check.h"
#include "platform/dsk_bytes.h"

namespace {

using namespace dskfile;
using Bytes = std::vector<uint8_t>;

// The track-information block of the track at `index` in a file whose
// tracks are all in it.
uint8_t *block(Bytes &file, size_t index) { return file.data() + disk_info::SIZE + index * TRACK_BYTES; }
// Both numbers count from 0, while the messages of check() count sector information from 1: sector
// 9 here is "sector information 10" there. It relies on block(), so it fits only files with tracks
// of TRACK_BYTES.
uint8_t *record(Bytes &file, size_t index, size_t sector)
{
    return block(file, index) + track_info::SECTOR_LIST + sector * sector_info::SIZE;
}

// Collects what a shell command writes to its standard output. The exit status is dropped, so a
// command that fails shows only as empty or short output, and callers test the size.
Bytes read_command(const std::string &command)
{
    Bytes out;
    if (FILE *p = popen(command.c_str(), "r")) {
        uint8_t chunk[65536];
        // A short read adds just the n bytes it got; 0 ends the loop at the end of the output or
        // on an error.
        for (size_t n; (n = fread(chunk, 1, sizeof chunk, p)) > 0;)
            out.insert(out.end(), chunk, chunk + n);
        pclose(p);
    }
    return out;
}

// An image file that dskform makes of this type and format (empty when it
// cannot).
Bytes dskform_image(const std::string &type, const std::string &format)
{
    char tmpl[] = "/tmp/tarnwick-dskform-XXXXXX";
    if (!mkdtemp(tmpl))
        return {};
    const std::string p = std::string(tmpl) + "/d.dsk";
    // Stays empty unless dskform exits with 0. The image is read before the folder is removed, and
    // the folder goes in either case.
    Bytes file;
    if (std::system(("dskform -type " + type + " -format " + format + " " + p + " >/dev/null 2>&1").c_str()) == 0)
        file = read_command("cat " + p);
    (void)!std::system(("rm -rf " + std::string(tmpl)).c_str());
    return file;
}

// A sound file is one whose problem text is empty, with the kind taken from its signature. The
// sizes run from a single track to the full disk of 80 cylinders and 2 heads.
TEST(DskCheck, SoundFilesOfEitherKindAndEverySizeServedPass)
{
    for (bool extended : {false, true})
        for (auto [cylinders, heads] : {std::pair{1, 1}, {40, 1}, {80, 2}}) {
            SCOPED_TRACE(std::to_string(extended) + " " + std::to_string(cylinders) + "x" + std::to_string(heads));
            Bytes file = dsk_image_bytes(cylinders, heads, extended);
            Check c = check(file.data(), file.size());
            EXPECT_EQ(c.kind, extended ? Kind::Extended : Kind::Standard);
            EXPECT_EQ(c.problem, "");
        }
    // 256 + 160 x 5376 = 860416, the length that the fixtures below must have too.
    EXPECT_EQ(image_bytes(80, 2), 860416u);
}

// These images do not come from dsk_image_bytes(), so a mistake about the layout shared by that
// builder and the check would show here. Without dskform on the path the test is skipped.
TEST(DskCheck, ImagesMadeByDskformPass)
{
    if (std::system("command -v dskform >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "dskform missing";
    for (const char *type : {"dsk", "edsk"}) {
        SCOPED_TRACE(type);
        Bytes file = dskform_image(type, "mgt800");
        ASSERT_FALSE(file.empty());
        Check c = check(file.data(), file.size());
        // Either kind will do here, as long as the signature is recognised.
        EXPECT_NE(c.kind, Kind::Neither);
        EXPECT_EQ(c.problem, "");
    }
}

// A table entry of 0 means that the track takes no bytes in the file, so the check must find later
// blocks by adding up the sizes before them and not by multiplying the track number.
TEST(DskCheck, AnUnformattedTrackOfAnExtendedFileIsLeftOut)
{
    Bytes file = dsk_image_bytes(2, 2, true);
    // Cylinder 0 head 1 is not in the file: the tracks after it move up.
    file[disk_info::TRACK_SIZES + 1] = 0;
    // Takes out bytes 5632 to 11007, the second of four tracks. What stays is 256 + 3 x 5376 =
    // 16384 bytes, as the table now says.
    file.erase(file.begin() + static_cast<long>(disk_info::SIZE + TRACK_BYTES),
               file.begin() + static_cast<long>(disk_info::SIZE + 2 * TRACK_BYTES));
    EXPECT_EQ(check(file.data(), file.size()).problem, "");
    // Read in the old places, the next block is out of its place.
    file[disk_info::TRACK_SIZES + 1] = TRACK_BYTES / 256;
    // Moving the 0 from entry 1 to entry 3 keeps the total at three tracks, so the length still
    // agrees and only the block's own numbers can show the error. The second block is that of
    // cylinder 1 head 0, where cylinder 0 head 1 is now expected.
    file[disk_info::TRACK_SIZES + 3] = 0;
    EXPECT_EQ(check(file.data(), file.size()).problem,
              "track-information block of cylinder 0 head 1: cylinder number is 1, not 0");
}

// One field is changed at a time and the whole message is compared, which also fixes the order of
// the checks. With 81 tracks the length is wrong as well, but the track count must be reported
// first. The numbers in the messages follow from the changed bytes: a table entry of 0x16 is 22 x
// 256 = 5632 bytes, and a data length with high byte 0x87 is 0x8700 = 34560.
TEST(DskCheck, EveryGuardedFieldIsRefusedByName)
{
    struct Case {
        const char *what;
        bool extended;
        // Gets the whole file and not one byte, since some cases change its length.
        std::function<void(Bytes &)> change;
        std::string problem;
    };
    // A file of 2 cylinders and 2 heads: 256 + 4 x 5376 = 21760 bytes.
    const Case cases[] = {
        {"no signature", false, [](Bytes &f) { f[0] = 'W'; },
         "disk information block: the signature is neither \"MV - CPC\" nor \"EXTENDED CPC DSK File\""},
        {"extended signature cut", true, [](Bytes &f) { f[0x20] = ' '; },
         "disk information block: the signature is neither \"MV - CPC\" nor \"EXTENDED CPC DSK File\""},
        {"no room for the block", false, [](Bytes &f) { f.resize(100); },
         "disk information block: the file ends inside it, at byte 100"},
        {"no tracks", true, [](Bytes &f) { f[disk_info::TRACKS] = 0; },
         "disk information block: number of tracks is 0, not 1 to 80"},
        {"81 tracks", false, [](Bytes &f) { f[disk_info::TRACKS] = 81; },
         "disk information block: number of tracks is 81, not 1 to 80"},
        {"no sides", false, [](Bytes &f) { f[disk_info::SIDES] = 0; },
         "disk information block: number of sides is 0, not 1 or 2"},
        {"3 sides", true, [](Bytes &f) { f[disk_info::SIDES] = 3; },
         "disk information block: number of sides is 3, not 1 or 2"},
        {"standard track size", false, [](Bytes &f) { f[disk_info::TRACK_SIZE + 1] = 0x13; },
         "disk information block: track size is 4864, not 5376 (10 sectors of 512 bytes)"},
        {"track-size table entry", true, [](Bytes &f) { f[disk_info::TRACK_SIZES + 3] = 0x16; },
         "track-size table: the track of cylinder 1 head 1 is 5632 bytes, not 5376 (10 sectors of 512 bytes) or 0"},
        {"table entry past the tracks", true, [](Bytes &f) { f[disk_info::TRACK_SIZES + 4] = 0x15; },
         "track-size table: entry 5, past the last track, is 21, not 0"},
        {"last table entry", true, [](Bytes &f) { f[disk_info::SIZE - 1] = 1; },
         "track-size table: entry 204, past the last track, is 1, not 0"},
        {"a byte short", false, [](Bytes &f) { f.pop_back(); },
         "the file is 21759 bytes long, the track sizes make it 21760"},
        {"a byte more", true, [](Bytes &f) { f.push_back(0); },
         "the file is 21761 bytes long, the track sizes make it 21760"},
        {"more tracks than bytes", false, [](Bytes &f) { f[disk_info::TRACKS] = 80; },
         "the file is 21760 bytes long, the track sizes make it 860416"},
        {"track signature", false, [](Bytes &f) { block(f, 2)[5] = 'X'; },
         "track-information block of cylinder 1 head 0: the signature is not \"Track-Info\""},
        {"cylinder number", true, [](Bytes &f) { block(f, 3)[track_info::CYLINDER] = 7; },
         "track-information block of cylinder 1 head 1: cylinder number is 7, not 1"},
        {"head number", false, [](Bytes &f) { block(f, 1)[track_info::HEAD] = 0; },
         "track-information block of cylinder 0 head 1: head number is 0, not 1"},
        {"track size code", true, [](Bytes &f) { block(f, 0)[track_info::SIZE_CODE] = 3; },
         "not a +D/DISCiPLE disk (10 sectors of 1024 bytes a track)"},
        {"fewer sectors", false, [](Bytes &f) { block(f, 3)[track_info::SECTOR_COUNT] = 9; },
         "track-information block of cylinder 1 head 1: number of sectors is 9, not 10"},
        {"sectors past the block", true, [](Bytes &f) { block(f, 2)[track_info::SECTOR_COUNT] = 255; },
         "track-information block of cylinder 1 head 0: number of sectors is 255, not 10"},
        {"sector size code", false, [](Bytes &f) { record(f, 1, 9)[sector_info::SIZE_CODE] = 152; },
         "track-information block of cylinder 0 head 1: sector information 10: size code is 152, not 2"},
        {"data length", true, [](Bytes &f) { record(f, 2, 0)[sector_info::DATA_LENGTH + 1] = 0x87; },
         "track-information block of cylinder 1 head 0: sector information 1: data length is 34560, not 512"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh file for each case, so that no change carries over into the next.
        Bytes file = dsk_image_bytes(2, 2, c.extended);
        c.change(file);
        Check result = check(file.data(), file.size());
        EXPECT_EQ(result.problem, c.problem);
        // The kind is known once the signature is.
        Kind kind = c.extended ? Kind::Extended : Kind::Standard;
        // Only the two cases with a bad disk signature expect Neither. The file cut to 100 bytes
        // still holds its signature and keeps its kind, and the message for a bad track signature
        // has other words, so it does not match this search.
        EXPECT_EQ(result.kind, c.problem.find("signature is neither") != std::string::npos ? Kind::Neither : kind);
    }
}

// When the whole disk has another layout, the message names that layout instead of the first field
// that differs. A 9-sector track is 256 + 9 x 512 = 4864 bytes, yet the track size is not what
// gets reported. Five sectors of 1024 bytes also make 5376, so there the size alone could not tell
// the disks apart.
TEST(DskCheck, ADiskLaidOutForAnotherSystemIsNamedAsSuch)
{
    const struct {
        int sectors;
        uint8_t size_code;
        const char *problem;
    } cases[] = {
        {9, 2, "not a +D/DISCiPLE disk (9 sectors of 512 bytes a track)"},
        {18, 2, "not a +D/DISCiPLE disk (18 sectors of 512 bytes a track)"},
        {16, 1, "not a +D/DISCiPLE disk (16 sectors of 256 bytes a track)"},
        // The same track size as a +D/DISCiPLE track.
        {5, 3, "not a +D/DISCiPLE disk (5 sectors of 1024 bytes a track)"},
    };
    for (bool extended : {false, true})
        for (const auto &c : cases) {
            SCOPED_TRACE(std::to_string(c.sectors) + (extended ? " extended" : " standard"));
            Bytes file = dsk_image_bytes(40, 1, extended, 0xE5, c.sectors, c.size_code);
            Check result = check(file.data(), file.size());
            EXPECT_EQ(result.problem, c.problem);
        }

    // As made by dskform for an Amstrad CPC data disk.
    if (std::system("command -v dskform >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "dskform missing";
    // The loops above have already run when dskform is missing, so the skip leaves out only this
    // last comparison.
    Bytes file = dskform_image("dsk", "cpcdata");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(check(file.data(), file.size()).problem, "not a +D/DISCiPLE disk (9 sectors of 512 bytes a track)");
}

// Guards against a check that is too strict: these fields may hold odd values in a file that is
// still accepted.
TEST(DskCheck, FieldsLeftFreeAreNotLookedAt)
{
    for (bool extended : {false, true}) {
        Bytes file = dsk_image_bytes(2, 2, extended);
        std::memset(file.data() + disk_info::CREATOR, 'z', 14);
        block(file, 1)[track_info::GAP3] = 0;
        block(file, 1)[track_info::FILLER] = 0;
        // The fifth sector of cylinder 1 head 1. Its own cylinder, head and sector numbers may
        // differ from those of the track block, which are checked.
        uint8_t *r = record(file, 3, 4);
        r[sector_info::CYLINDER] = 40;
        r[sector_info::HEAD] = 9;
        r[sector_info::SECTOR] = 0xC1;
        r[sector_info::STATUS1] = 0x20;
        r[sector_info::STATUS2] = 0x20;
        // In an extended file both of these fields are checked, so they can be changed only in a
        // standard one.
        if (!extended) {
            // The standard kind has no data lengths.
            r[sector_info::DATA_LENGTH] = 0xFF;
            file[disk_info::TRACK_SIZES] = 0xFF;
        }
        EXPECT_EQ(check(file.data(), file.size()).problem, "") << extended;
    }
}

// The fixtures are full-size extended files, so the length agrees and the check has to reach the
// sector information to refuse them. The expected text pins the exact track and sector at which it
// stops.
TEST(DskCheck, TheHostileFixturesAreRefusedAtTheFieldThatLies)
{
    const std::pair<const char *, const char *> cases[] = {
        {"dsk_endless_write",
         "track-information block of cylinder 24 head 1: sector information 3: size code is 152, not 2"},
        {"dsk_heap_overflow",
         "track-information block of cylinder 5 head 0: sector information 7: data length is 647, not 512"},
        {"dsk_segv",
         "track-information block of cylinder 3 head 0: sector information 5: data length is 62976, not 512"},
    };
    for (const auto &[name, problem] : cases) {
        SCOPED_TRACE(name);
        // The path is relative, so the test has to run from the folder that holds tests/.
        Bytes file = read_command(std::string("gzip -dc tests/fixtures/hostile-dsk/") + name + ".dsk.gz");
        // Also catches a missing fixture or a failed gzip, which read_command() would give back as
        // empty or short data.
        ASSERT_EQ(file.size(), 860416u);
        Check c = check(file.data(), file.size());
        EXPECT_EQ(c.kind, Kind::Extended);
        EXPECT_EQ(c.problem, problem);
    }
}

} // namespace
