// The integrity check: the exact messages, in order, for a sound file and
// for one damaged disk per kind of fault; nothing on the disk changes.
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/directory.h"
#include "menus/utils.h"
#include "support/maintenance_disks.h"
#include "support/scenario.h"

namespace {

// The expected reports are joined from these lines in the order the command prints them, so a line
// that is absent or out of place fails the comparison.
const std::string CHECKING = "Checking 'victim    '....\n";
const std::string TYPE_FAULT = "File type and file byte in file data area don't match!\n";
const std::string VERIFYING = "Verifying file sector Integrity:\n";
const std::string SECTORS_OK = "File sectors are intact.\n";
const std::string CHAIN_OK = "File sector chain is intact and matches FAT.\n";
const std::string HEADER_FAULT = "File header data does not match first 9 bytes of file.\n";
const std::string INTACT = "File intact.\n";

class FileCheck : public Scenario {
protected:
    // Checks entry n alone with the command (chosen on the selection
    // screen, which offers the entries in use in directory order) and
    // returns what was printed for it, up to the summary line or the failed
    // read that ends the command (expected_result 1); each wants one key.
    // The disk must come out unchanged and unwritten.
    std::string check(unsigned n, int expected_result = 0)
    {
        // The selection lists just the entries in use, so the cursor moves once for each such
        // entry before n. With entries 1, 2 and 61 in use, entry 61 is at place 2.
        int place = 0;
        for (unsigned m = 1; m < n; ++m)
            place += entry_of(*disk, m)[entry::TYPE] != 0;
        std::vector<uint8_t> before = disk->image();
        con->clear_output();
        std::string k;
        for (int i = 0; i < place; ++i)
            k += "\x1b[B";
        // Enter takes the file, x starts the check, and the space answers the single wait at the
        // end, whether that follows the summary or a failed read.
        keys(k + "\rx ");
        file_check(vol());
        EXPECT_EQ(disk->image(), before);
        EXPECT_EQ(disk->writes, 0u);
        EXPECT_FALSE(con->keys_left());
        // Drops everything up to the last screen clear, which leaves the report without the
        // selection screen.
        std::string out = output().substr(output().rfind('\f') + 1);
        const std::string all_done = "All done.\nPress any key.\n";
        EXPECT_EQ(out.ends_with(all_done), expected_result == 0);
        if (out.ends_with(all_done)) {
            out.resize(out.size() - all_done.size());
            // The summary counts the one file, damaged unless found intact.
            size_t last_line = out.rfind('\n', out.size() - 2) + 1;
            std::string summary = out.substr(last_line);
            out.resize(last_line);
            // With a single file checked the summary follows from the report: 0 damaged if it ends
            // with the intact line, otherwise 1. The callers therefore compare the report alone.
            EXPECT_EQ(summary, std::string("1 file(s) checked, ") + (out.ends_with(INTACT) ? "0" : "1") + " damaged.\n");
        }
        return out;
    }
};

TEST_F(FileCheck, SoundFilesAreIntact)
{
    for (uint8_t type : {KIND_BASIC, KIND_NUMBER_ARRAY, KIND_STRING_ARRAY, KIND_CODE, KIND_SNAP48,
                         KIND_SCREEN, KIND_SNAP128, KIND_OPENTYPE}) {
        // A uint8_t would be printed as a character, hence the int.
        SCOPED_TRACE(int(type));
        new_disk();
        two_files(*disk, type);
        EXPECT_EQ(check(VICTIM), CHECKING + VERIFYING + SECTORS_OK + CHAIN_OK + INTACT);
        // The second check can use the same disk because check() insists that the first left it
        // unchanged.
        EXPECT_EQ(check(OTHER), "Checking 'other     '....\n" + VERIFYING + SECTORS_OK + CHAIN_OK + INTACT);
    }
}

// Being in an unnamed namespace, this type does not clash with the Damage of the undelete tests.
struct Damage {
    const char *name;
    std::function<void(MemoryDiskette &)> make;
    std::string told; // after the checking line
};

TEST_F(FileCheck, EachKindOfDamageGetsItsMessages)
{
    // Every case starts from a sound BASIC file with the chain 5/1, 5/2, 5/3 and a count of 3. A
    // sharing line takes the place of the "intact" line for sectors, and a chain line that of the
    // "intact" line for the chain. On side 1 track numbers start at 128, so 208 would be cylinder
    // 80, one past the last.
    const Damage damages[] = {
        {"type and header byte disagree",
         [](MemoryDiskette &d) { entry_of(d, VICTIM)[entry::HEADER] = 3; },
         TYPE_FAULT + VERIFYING + SECTORS_OK + CHAIN_OK + HEADER_FAULT},
        {"another file shares a sector", [](MemoryDiskette &d) { set_map_bit(d, OTHER, {5, 2}, true); },
         VERIFYING + "File shares sectors with 'other     '!\n" + CHAIN_OK},
        {"chain ends early", [](MemoryDiskette &d) { set_link(d, {5, 2}, {0, 0}); },
         VERIFYING + SECTORS_OK + "File sector chain is missing sectors.\n"},
        {"link beyond the last cylinder", [](MemoryDiskette &d) { set_link(d, {5, 1}, {90, 1}); },
         VERIFYING + SECTORS_OK + "Impossible track number (90) in sector chain.\n"},
        {"link beyond side 1's last cylinder", [](MemoryDiskette &d) { set_link(d, {5, 1}, {208, 1}); },
         VERIFYING + SECTORS_OK + "Impossible track number (208) in sector chain.\n"},
        {"link to sector 11", [](MemoryDiskette &d) { set_link(d, {5, 2}, {6, 11}); },
         VERIFYING + SECTORS_OK + "Impossible sector number (11) in sector chain.\n"},
        {"link to sector 0", [](MemoryDiskette &d) { set_link(d, {5, 2}, {6, 0}); },
         VERIFYING + SECTORS_OK + "Impossible sector number (0) in sector chain.\n"},
        {"chain leaves the map", [](MemoryDiskette &d) { set_link(d, {5, 2}, {6, 1}); },
         VERIFYING + SECTORS_OK + "Sector in chain that does not occur in FAT.\n"},
        {"chain loops", [](MemoryDiskette &d) { set_link(d, {5, 2}, {5, 1}); },
         VERIFYING + SECTORS_OK + "Sector in chain that does not occur in FAT.\n"},
        {"count one less than the chain",
         [](MemoryDiskette &d) { set_entry_sectors(entry_of(d, VICTIM), 2); },
         VERIFYING + SECTORS_OK + "More sectors in chain than indicated in file header.\n"},
        {"map names a sector the chain never reaches",
         [](MemoryDiskette &d) { set_map_bit(d, VICTIM, {130, 7}, true); },
         VERIFYING + SECTORS_OK + "File FAT does not match sector chain.\n"},
        {"header in the data differs from the entry",
         [](MemoryDiskette &d) { d.sector_data(5, 1)[header::START] ^= 1; },
         VERIFYING + SECTORS_OK + CHAIN_OK + HEADER_FAULT},
        {"flag bits: check 1 but no check 4",
         [](MemoryDiskette &d) {
             // With 0x41 the type is still compared with the header byte, but the entry is not
             // compared with the file's data: header 3 differs from the data too, and yet no
             // header line follows.
             entry_of(d, VICTIM)[entry::TYPE] = 0x41;
             entry_of(d, VICTIM)[entry::HEADER] = 3;
         },
         TYPE_FAULT + VERIFYING + SECTORS_OK + CHAIN_OK},
        {"snapshot: neither check 1 nor check 4",
         [](MemoryDiskette &d) {
             // For a snapshot the header byte is not looked at, so even 7 leaves the file intact.
             entry_of(d, VICTIM)[entry::TYPE] = KIND_SNAP48;
             entry_of(d, VICTIM)[entry::HEADER] = 7;
         },
         VERIFYING + SECTORS_OK + CHAIN_OK + INTACT},
        {"chain through a directory sector",
         [](MemoryDiskette &d) {
             // The chain runs 5/1, 2/3, 5/3, still three sectors. Directory sector 2/3 is not in
             // the file's map, and 5/2 is taken out so that the map holds no sector the chain
             // skips.
             set_link(d, {5, 1}, {2, 3});
             set_link(d, {2, 3}, {5, 3});
             set_map_bit(d, VICTIM, {5, 2}, false);
         },
         VERIFYING + SECTORS_OK + CHAIN_OK + INTACT},
        {"several faults at once",
         [](MemoryDiskette &d) {
             // Header 1 disagrees both with the BASIC type and with the data, giving the first
             // line and the last. Sectors 5/3 and 4/1 are both shared with the other file, which
             // is named once; 4/1 is also in the map without being in the chain.
             entry_of(d, VICTIM)[entry::HEADER] = 1;
             set_map_bit(d, OTHER, {5, 3}, true);
             set_map_bit(d, VICTIM, {4, 1}, true);
         },
         TYPE_FAULT + VERIFYING + "File shares sectors with 'other     '!\n" +
             "File FAT does not match sector chain.\n" + HEADER_FAULT},
    };
    for (const Damage &dmg : damages) {
        SCOPED_TRACE(dmg.name);
        new_disk();
        two_files(*disk, KIND_BASIC);
        dmg.make(*disk);
        EXPECT_EQ(check(VICTIM), CHECKING + dmg.told);
    }
}

TEST_F(FileCheck, ASideOneLinkOnASingleSidedDiskIsImpossible)
{
    // The volume's geometry and the disk in the drive are set separately and have to agree. Track
    // 130 is side 1, cylinder 2, which a double-sided disk would have.
    vol().geo.sides = 1;
    new_disk(80, 1);
    two_files(*disk, KIND_CODE);
    set_link(*disk, {5, 1}, {130, 1});
    EXPECT_EQ(check(VICTIM), CHECKING + VERIFYING + SECTORS_OK + "Impossible track number (130) in sector chain.\n");
}

TEST_F(FileCheck, FilesSharingASectorEachNameTheOther)
{
    two_files(*disk, KIND_CODE);
    set_map_bit(*disk, OTHER, {5, 1}, true);
    set_map_bit(*disk, VICTIM, {4, 1}, true);
    // Entry 61 comes after 60 entries, or 30 sectors, so it opens directory track 3; the search
    // for sharers has to go that far.
    put_file(*disk, 61, KIND_OPENTYPE, "third", {{4, 2}});
    EXPECT_EQ(check(VICTIM), CHECKING + VERIFYING + "File shares sectors with 'other     '!\n" +
                                 "File FAT does not match sector chain.\n");
    EXPECT_EQ(check(OTHER), "Checking 'other     '....\n" + VERIFYING + "File shares sectors with 'victim    '!\n" +
                                "File shares sectors with 'third     '!\n" + "File FAT does not match sector chain.\n");
    // The chain itself is sound, but a file that shares a sector does not get the "intact" line at
    // the end.
    EXPECT_EQ(check(61), "Checking 'third     '....\n" + VERIFYING + "File shares sectors with 'other     '!\n" +
                             CHAIN_OK);
}

TEST_F(FileCheck, ErasedEntriesAreNotCountedAsSharers)
{
    two_files(*disk, KIND_BASIC);
    put_file(*disk, 3, 0, "gone", {});
    // The erased entry's map still names 5/2, a sector of the file under test; type 0 must keep it
    // out of the comparison.
    set_map_bit(*disk, 3, {5, 2}, true);
    EXPECT_EQ(check(VICTIM), CHECKING + VERIFYING + SECTORS_OK + CHAIN_OK + INTACT);
}

TEST_F(FileCheck, AReadErrorEndsTheCheck)
{
    two_files(*disk, KIND_BASIC);
    disk->fail_sector(0, 5, 2, STATUS_BAD_SECTOR);
    // Sharing is judged from the directory's maps, so its result is printed before the first read
    // of the chain meets the bad sector. The 1 says that no summary follows.
    EXPECT_EQ(check(VICTIM, 1), CHECKING + VERIFYING + SECTORS_OK + "\nTrack 5, sector 2 is corrupt.\nPress any key.");
}

TEST_F(FileCheck, AnImpossibleFirstSectorEndsTheCheckAtTheHeader)
{
    two_files(*disk, KIND_BASIC);
    // A link of 0/0 ends a chain, so the walk finds no sector at all. The header comparison then
    // tries to read the first sector, and that failed read ends the whole command.
    entry_of(*disk, VICTIM)[entry::FIRST_TRACK] = 0;
    entry_of(*disk, VICTIM)[entry::FIRST_SECTOR] = 0;
    EXPECT_EQ(check(VICTIM, 1), CHECKING + VERIFYING + SECTORS_OK + "File sector chain is missing sectors.\n" +
                                    "\nImpossible sector :0\nPress any key.");
}

// However many files are checked, each screenful waits with the listing's
// "Press any key to scroll" on the bottom row, and every line (the summary
// and the closing lines too) is on the screen at some key wait: the lines
// new at each wait, taken one wait after another, are the whole report.
TEST_F(FileCheck, LongReportsPauseEveryScreenfulAndEndWithTheCounts)
{
    for (unsigned files = 1; files <= 14; ++files) {
        SCOPED_TRACE(files);
        new_disk();
        std::vector<std::string> report;
        for (unsigned n = 1; n <= files; ++n) {
            char name[11];
            std::snprintf(name, sizeof name, "file%02u", n);
            // Gives each file one sector of its own: file 9 gets 4/10, file 10 gets 5/1 and file
            // 14 gets 5/5.
            put_file(*disk, n, KIND_CODE, name, {{static_cast<uint8_t>(4 + n / 10), static_cast<uint8_t>(n % 10 + 1)}});
            std::string told = std::string("Checking '") + name + "    '....";
            report.insert(report.end(), {told, "Verifying file sector Integrity:", "File sectors are intact."});
            // Every third file's chain is cut short.
            if (n % 3 == 0) {
                entry_of(*disk, n)[entry::FIRST_TRACK] = 0;
                entry_of(*disk, n)[entry::FIRST_SECTOR] = 0;
                // This type has no header comparison, so the 0/0 start is reported and the check
                // goes on to the next file instead of ending in a failed read.
                entry_of(*disk, n)[entry::TYPE] = KIND_OPENTYPE;
                report.emplace_back("File sector chain is missing sectors.");
            } else {
                report.insert(report.end(), {"File sector chain is intact and matches FAT.", "File intact."});
            }
        }
        // Every third file is damaged, so the integer division gives their number: 14 files, 4
        // damaged.
        report.push_back(std::to_string(files) + " file(s) checked, " + std::to_string(files / 3) + " damaged.");
        report.insert(report.end(), {"All done.", "Press any key."});

        // F2 before each key: the screen is read then.
        std::vector<std::string> seen;
        int pauses = 0;
        // The handler runs while the command waits for a key, with the screen as the user would
        // see it. It refers to local variables, so it has to be removed before they go out of
        // scope.
        set_f2_handler([&] {
            int first = 1;
            // An earlier prompt may still be on the screen, scrolled up; the rows below the last
            // one are those new since that wait.
            for (int y = 1; y < wherey(); ++y)
                if (row(y) == "Press any key to scroll")
                    first = y + 1;
            for (int y = first; y < wherey(); ++y)
                seen.push_back(row(y));
            std::string here = row(wherey());
            if (here == "Press any key to scroll") {
                EXPECT_EQ(wherey(), SCREEN_ROWS);
                ++pauses;
                // The space already queued answers this pause; this adds F2 and a space for the
                // next wait, so the number of pauses need not be known beforehand.
                keys("\x1bOQ ");
            } else {
                // At the final wait the cursor stands on the empty row below "Press any key."
                EXPECT_EQ(here, "");
            }
        });
        con->clear_output();
        std::string choose;
        for (unsigned n = 0; n < files; ++n)
            choose += "\r";
        keys(choose + "x\x1bOQ ");
        file_check(vol());
        set_f2_handler(nullptr);
        EXPECT_FALSE(con->keys_left());
        EXPECT_EQ(seen, report);
        // A pause for each full screen, none more.
        EXPECT_EQ(pauses, static_cast<int>(report.size() - 1) / 24);
    }
}

} // namespace
