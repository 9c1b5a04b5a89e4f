// Erasing and undeleting: the entry comes back exactly, and each damaged
// disk that calls for a refusal gets it.
#include <cstring>
#include <functional>
#include <vector>

#include "core/directory.h"
#include "menus/utils.h"
#include "console/screen_buffer.h"
#include "support/maintenance_disks.h"
#include "support/scenario.h"

namespace {

// Erases and undeletes files on a small in-memory disk and checks that only the type byte of an
// entry changes, or nothing at all when a file is refused. The usual layout has "other" on track 4
// and "victim" on sectors 5/1 to 5/3, with victim either in use or already erased. Tests damage a
// link, a map bit, a count or a header byte, choose files through the selection screen, and
// compare the text and the disk with what was there before.
const char DOWN[] = "\x1b[B";

// run() covers the common case of one chosen file; tests that choose several queue their own keys.
// Positions count only the files the screen offers: victim is at 1 for erase, after "other", but
// at 0 for undelete when it is the only erased file.
class EraseUndelete : public Scenario {
protected:
    std::vector<uint8_t> entry_copy(unsigned n)
    {
        // entry_of points into the live disk, so the bytes are copied out to outlast the command
        // that changes them.
        const uint8_t *e = entry_of(*disk, n);
        return std::vector<uint8_t>(e, e + entry::SIZE);
    }
    // What was printed after the selection screen (its last screen clear).
    std::string after_selection() const
    {
        const std::string &out = output();
        // Undelete clears the screen again for each file it attempts, so there this gives the text
        // from the last attempt on, without its form feed. With no form feed at all, npos + 1
        // wraps to 0 and the whole output is returned.
        return out.substr(out.rfind('\f') + 1);
    }
    // Runs a command with the keys that choose the `place`-th file offered
    // (from 0) alone, then `then`.
    void run(void (*command)(Volume &), int place, const std::string &then)
    {
        // For place 1 and then "y " the queue is Down, Enter, x, y, space: one Down per file
        // passed over, Enter to choose, x to leave the selection screen, then the command's own
        // answers.
        std::string k;
        for (int i = 0; i < place; ++i)
            k += DOWN;
        keys(k + "\rx" + then);
        command(vol());
    }
};

const std::string VICTIM_MENU = "\n\nEnter filetype for 'victim    ':\n"
                                "A) BASIC\nB) Numeric Array\nC) String Array\nD)Code\nE)48K Snapshot\n"
                                "F) Microdrive\nG) Screen$\nH) Special\nI) 128K Snapshot\n"
                                "J) Opentype\nK) Execute\nX) Leave erased\n";
// Starts with the form feed that clears the screen for each attempt. The "Checking sectors" line
// shows that the file got past the test for sectors taken by other files.
const std::string VICTIM_CHECKED = "\fAttempting to undelete 'victim    '\n\nChecking sectors in 'victim    '...\n";
const std::string VICTIM_CORRUPT = "'victim    ' is corrupt.            \nPress any key.\n";

TEST_F(EraseUndelete, ErasingChangesTheTypeByteOnly)
{
    two_files(*disk, KIND_BASIC);
    std::vector<uint8_t> before = disk->image();
    // The q and the cursor key are no answer to the question and must be passed over; y then
    // erases, and the space ends the command.
    run(erase, 1, "q\x1b[Ay ");
    EXPECT_EQ(after_selection(), "Erase 'victim    ' ?(Y/N)\r'victim    ' errased.            \n"
                                 "\n1 file erased.\nPress any key.");
    EXPECT_FALSE(con->keys_left());
    // The expected image is the old one with a single byte zeroed, so a change anywhere else on
    // the disk fails the comparison.
    before[disk->offset(0, 0, 1) + entry_offset(VICTIM)] = 0;
    EXPECT_EQ(disk->image(), before);
}

TEST_F(EraseUndelete, AnsweringNoLeavesTheEntry)
{
    two_files(*disk, KIND_BASIC);
    std::vector<uint8_t> before = disk->image();
    run(erase, 1, "n ");
    EXPECT_EQ(after_selection(), "Erase 'victim    ' ?(Y/N)\n"
                                 "\n0 files erased.\nPress any key.");
    EXPECT_EQ(disk->image(), before);
    EXPECT_EQ(disk->writes, 0u);
}

TEST_F(EraseUndelete, TwoFilesOfOneSectorAreEachReadAndWritten)
{
    two_files(*disk, KIND_BASIC);
    keys("\r\rx" "yY ");
    erase(vol());
    // Both entries lie in the same directory sector. The second write must carry the first erasure
    // with it; writing back an older copy of the sector would bring "other" back.
    EXPECT_EQ(disk->writes, 2u);
    EXPECT_EQ(entry_of(*disk, OTHER)[entry::TYPE], 0);
    EXPECT_EQ(entry_of(*disk, VICTIM)[entry::TYPE], 0);
    EXPECT_EQ(row(2), "'victim    ' errased.");
}

TEST_F(EraseUndelete, AFailedWriteEndsTheCommandAndErasesNothing)
{
    two_files(*disk, KIND_BASIC);
    disk->write_protected = true;
    // The write-protected question is answered no; the command ends.
    run(erase, 1, "yn ");
    EXPECT_FALSE(con->keys_left());
    EXPECT_EQ(entry_of(*disk, VICTIM)[entry::TYPE], KIND_BASIC);
    // The spelling matters: "errased" occurs in the line for a file that was erased, while the
    // closing summary says "erased".
    EXPECT_EQ(output().find("errased"), std::string::npos);
}

TEST_F(EraseUndelete, EraseThenUndeleteGivesBackTheFormerEntry)
{
    // Type byte before erasing, letter typed at the menu, type byte expected afterwards. The
    // letter alone decides the result: a 48K snapshot restored with K comes back as execute, and
    // 0x41 restored with a comes back as plain BASIC. Letters work in either case.
    struct Case {
        uint8_t type;
        const char *letter;
        uint8_t restored;
    } cases[] = {
        {KIND_BASIC, "a", KIND_BASIC},         {KIND_NUMBER_ARRAY, "B", KIND_NUMBER_ARRAY},
        {KIND_STRING_ARRAY, "c", KIND_STRING_ARRAY}, {KIND_CODE, "d", KIND_CODE},
        {KIND_SNAP48, "e", KIND_SNAP48},       {KIND_SNAP48, "K", KIND_EXECUTE},
        {KIND_OPENTYPE, "j", KIND_OPENTYPE},   {0x41, "a", KIND_BASIC},
        {0xE4, "D", KIND_CODE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " as " << c.letter);
        new_disk();
        put_file(*disk, OTHER, KIND_CODE, "other", {{4, 1}, {4, 2}});
        put_file(*disk, VICTIM, c.type, "victim", {{5, 1}, {128, 2}, {5, 3}});
        std::vector<uint8_t> former = entry_copy(VICTIM);
        con->clear_output();
        run(erase, 1, "y ");
        ASSERT_EQ(entry_of(*disk, VICTIM)[entry::TYPE], 0);
        run(un_delete, 0, c.letter + std::string(" "));
        EXPECT_FALSE(con->keys_left());
        // Apart from the type, all bytes of the entry must equal those from before the erase,
        // including its name, count, first sector and map.
        former[entry::TYPE] = c.restored;
        EXPECT_EQ(entry_copy(VICTIM), former);
        EXPECT_TRUE(output().ends_with(VICTIM_CHECKED + VICTIM_MENU + "'victim    ' has been un-errased.\n"
                                       "\n1 file undeleted.\nPress any key."));
        // The restored file's sectors now count as taken.
        EXPECT_EQ(sector_used(vol().geo, vol().map, 128, 2), 1);
        EXPECT_EQ(sector_used(vol().geo, vol().map, 4, 2), 1);
    }
}

TEST_F(EraseUndelete, LeaveErasedWritesNothing)
{
    two_files(*disk, 0);
    std::vector<uint8_t> before = disk->image();
    // The cursor key must be read as one key. If its last byte were taken alone, B would choose
    // Numeric Array instead of being ignored.
    run(un_delete, 0, "z\x1b[Bx ");
    EXPECT_FALSE(con->keys_left());
    EXPECT_EQ(disk->image(), before);
    EXPECT_EQ(disk->writes, 0u);
    EXPECT_TRUE(output().ends_with(VICTIM_MENU + "\n0 files undeleted.\nPress any key."));
}

TEST_F(EraseUndelete, AHeaderTypeThatDisagreesWithTheLetterIsRefused)
{
    const char *words[] = {"BASIC", "Number array", "String array", "Code"};
    for (int letter = 0; letter < 4; ++letter) {
        SCOPED_TRACE(words[letter]);
        new_disk();
        // A code file's header never matches B or C; a BASIC one never D.
        two_files(*disk, 0);
        // Header 3 contradicts letter A, and header 0 contradicts B, C and D, so every round has a
        // mismatch.
        entry_of(*disk, VICTIM)[entry::HEADER] = letter == 0 ? 3 : 0;
        con->clear_output();
        // The first space answers the refusal, the second the closing summary.
        run(un_delete, 0, std::string(1, static_cast<char>('A' + letter)) + "  ");
        EXPECT_TRUE(output().ends_with(VICTIM_MENU + "'victim    ' is not a " + words[letter] +
                                       " file!\nPress any key\n"
                                       "\n0 files undeleted.\nPress any key."));
        EXPECT_EQ(entry_of(*disk, VICTIM)[entry::TYPE], 0);
        EXPECT_FALSE(con->keys_left());
    }
}

// One damaged disk per refusal: what is done to the two-file layout (with
// "victim" erased), and what the user is told before the file is skipped.
struct Damage {
    const char *name;
    std::function<void(MemoryDiskette &)> make;
    std::string told;
};

TEST_F(EraseUndelete, EachDamagedFileIsRefused)
{
    // There is no "Checking sectors" line here: the overlap with files in use is found before the
    // chain is walked.
    const std::string taken = "\fAttempting to undelete 'victim    '\n"
                              "\nAnother file has overwritten data from 'victim    '\nPress any key.\n";
    // Victim's sound chain is 5/1, 5/2, 5/3, with a count of 3 and those three bits in its map; a
    // case upsets the agreement between them or gives a sector to "other". The loop from 5/3 back
    // to 5/1 is the subtle one: count and map are both satisfied by then, and only the missing end
    // of the chain gives it away.
    const Damage damages[] = {
        {"a file in use has taken a sector",
         [](MemoryDiskette &d) { set_map_bit(d, OTHER, {5, 2}, true); }, taken},
        {"chain too short", [](MemoryDiskette &d) { set_link(d, {5, 2}, {0, 0}); },
         VICTIM_CHECKED + VICTIM_CORRUPT},
        {"chain leaves the map", [](MemoryDiskette &d) { set_link(d, {5, 2}, {6, 1}); },
         VICTIM_CHECKED + VICTIM_CORRUPT},
        {"chain loops", [](MemoryDiskette &d) { set_link(d, {5, 2}, {5, 1}); },
         VICTIM_CHECKED + VICTIM_CORRUPT},
        {"chain loops back on its last sector", [](MemoryDiskette &d) { set_link(d, {5, 3}, {5, 1}); },
         VICTIM_CHECKED + VICTIM_CORRUPT},
        {"chain longer than the count",
         [](MemoryDiskette &d) {
             // Count and map are cut down together so that they agree on two sectors; only the
             // link from 5/2 to 5/3 still says otherwise.
             set_entry_sectors(entry_of(d, VICTIM), 2);
             set_map_bit(d, VICTIM, {5, 3}, false);
         },
         VICTIM_CHECKED + VICTIM_CORRUPT},
        {"map names a sector the chain never reaches",
         [](MemoryDiskette &d) { set_map_bit(d, VICTIM, {7, 5}, true); }, VICTIM_CHECKED + VICTIM_CORRUPT},
        {"count larger than the chain",
         [](MemoryDiskette &d) { set_entry_sectors(entry_of(d, VICTIM), 4); }, VICTIM_CHECKED + VICTIM_CORRUPT},
        {"link to an impossible track", [](MemoryDiskette &d) { set_link(d, {5, 1}, {90, 1}); },
         VICTIM_CHECKED + "\nImpossible track:90\nPress any key."},
    };
    for (const Damage &dmg : damages) {
        SCOPED_TRACE(dmg.name);
        new_disk();
        two_files(*disk, 0);
        dmg.make(*disk);
        std::vector<uint8_t> before = disk->image();
        con->clear_output();
        run(un_delete, 0, "  ");
        // after_selection() drops the form feed that each expected text begins with, so it is put
        // back. Equality also shows that the file type menu never appeared.
        EXPECT_EQ("\f" + after_selection(), dmg.told + "\n0 files undeleted.\nPress any key.");
        EXPECT_FALSE(con->keys_left());
        EXPECT_EQ(disk->image(), before);
    }
}

TEST_F(EraseUndelete, AChainThroughTheDirectoryPassesTheMapTest)
{
    two_files(*disk, 0);
    // The chain runs 5/1, then directory track 2, sector 3, whose link bytes
    // (the end of entry 46) lead on to 5/3.
    set_link(*disk, {5, 1}, {2, 3});
    set_link(*disk, {2, 3}, {5, 3});
    // 5/2 is no longer on the chain, so its map bit goes too. The chain still visits three
    // sectors, 5/1, 2/3 and 5/3, which matches the count.
    set_map_bit(*disk, VICTIM, {5, 2}, false);
    run(un_delete, 0, "a ");
    EXPECT_FALSE(con->keys_left());
    EXPECT_EQ(entry_of(*disk, VICTIM)[entry::TYPE], KIND_BASIC);
}

TEST_F(EraseUndelete, OfTwoErasedFilesSharingSectorsOnlyTheFirstComesBack)
{
    // "later" was written over a sector of "victim" after victim was
    // erased, and was erased in its turn; it is chosen first.
    two_files(*disk, 0);
    put_file(*disk, 3, 0, "later", {{6, 1}, {5, 2}});
    // The screen offers victim, then later: later is chosen first.
    keys(std::string(DOWN) + "\r\rx" "j  ");
    un_delete(vol());
    // Sector 5/2 is free at the start, since neither claimant is in use. Restoring "later" marks
    // it taken in the map at once, and that is why victim is refused within the same run.
    EXPECT_EQ(entry_of(*disk, 3)[entry::TYPE], KIND_OPENTYPE);
    EXPECT_EQ(entry_of(*disk, VICTIM)[entry::TYPE], 0);
    EXPECT_TRUE(output().ends_with("\fAttempting to undelete 'victim    '\n"
                                   "\nAnother file has overwritten data from 'victim    '\nPress any key.\n"
                                   "\n1 file undeleted.\nPress any key."));
    EXPECT_FALSE(con->keys_left());
}

TEST_F(EraseUndelete, DiskMapCountsEntriesInUseOnly)
{
    two_files(*disk, 0);
    // Leave the selection screen at once.
    keys("x");
    un_delete(vol());
    EXPECT_EQ(sector_used(vol().geo, vol().map, 4, 2), 1);
    EXPECT_EQ(sector_used(vol().geo, vol().map, 5, 1), 0);
    // One figure for each of the 40 directory sectors, the cursor kept on
    // the percent sign: what the screen showed before the selection screen
    // cleared it.
    const std::string &all = output();
    ASSERT_EQ(all.rfind('\f', 0), 0u);
    // Keeps what lies between the first and the second screen clear, leaving out both form feeds.
    const std::string out = all.substr(1, all.find('\f', 1) - 1);
    // The figure is sectors read * 100 / 40, rounded down: 2 after one, 5 after two, 97 after 39.
    // The first update steps back over the percent sign as well, hence four backspaces; later ones
    // start on the sign and need three.
    EXPECT_EQ(out.rfind("Reading disk sector allocation:   0%\b\b\b\b  2\b\b\b  5", 0), 0u);
    EXPECT_TRUE(out.ends_with("\b\b\b 97\b\b\b100"));
    // Replaying the characters proves that the overprinting leaves one tidy line, which the raw
    // string cannot show.
    ScreenBuffer shown;
    for (char c : out)
        shown.put(c);
    std::string row1;
    for (int x = 1; x <= 36; ++x)
        row1 += shown.at(x, 1);
    EXPECT_EQ(row1, "Reading disk sector allocation: 100%");
    EXPECT_EQ(shown.at(37, 1), ' ');
    EXPECT_EQ(shown.x(), 36);
    // The map read 40 sectors, the selection screen 40 more.
    EXPECT_EQ(disk->reads, 80u);
}

TEST_F(EraseUndelete, SharedSectorsInTheDirectoryEndTheCommand)
{
    two_files(*disk, KIND_BASIC);
    // 4/2 already belongs to "other". With both files in use, the clash comes up while the map is
    // built, before any selection screen, so one key is enough.
    set_map_bit(*disk, VICTIM, {4, 2}, true);
    keys(" ");
    un_delete(vol());
    EXPECT_TRUE(output().ends_with("\nFile information area is corrupt!\nPress any key."));
    EXPECT_FALSE(con->keys_left());
}

TEST_F(EraseUndelete, AFailingDirectoryReadEndsTheCommand)
{
    two_files(*disk, 0);
    disk->fail_sector(0, 1, 4, STATUS_BAD_SECTOR);
    keys(" ");
    un_delete(vol());
    EXPECT_TRUE(output().ends_with("\nTrack 1, sector 4 is corrupt.\nPress any key."));
    EXPECT_FALSE(con->keys_left());
}

} // namespace
