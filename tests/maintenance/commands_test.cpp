// The three commands that work on chosen files, run whole: the selection
// screen, then each chosen file in the order chosen.
#include <vector>

#include "menus/utils.h"
#include "support/maintenance_disks.h"
#include "support/scenario.h"

namespace {

// Runs erase, check and undelete as whole commands on an in-memory disk, driven by keystrokes
// queued in advance. A test lays out files, queues the keys that choose them and then the answers
// to later prompts, calls the command, and compares the screen text, the directory entries or the
// disk image. The keys must be queued before the call and in the exact order of the prompts. The
// closing keys_left() checks show that no queued key went unread.
class Commands : public Scenario {
protected:
    // What was printed after the selection screen (its last screen clear).
    std::string after_selection() const
    {
        const std::string &out = output();
        return out.substr(out.rfind('\f') + 1);
    }
};

TEST_F(Commands, EraseAsksForEachChosenFileInTheOrderChosen)
{
    two_files(*disk, KIND_BASIC);
    put_file(*disk, 5, KIND_OPENTYPE, "third", {{6, 1}});
    // Choose victim (second in the left list), then other, then leave.
    keys("\x1b[B\r\x1b[A\rx" "yn ");
    // Down and Enter take victim, Up and Enter take other, and x leaves the screen. Then y erases
    // victim, n keeps other, and the space answers the final prompt.
    erase(vol());
    // A yes rewrites the question's own line: \r goes back to its start, and the trailing blanks
    // cover what is left of the longer question. A no just ends the line.
    EXPECT_EQ(after_selection(), "Erase 'victim    ' ?(Y/N)\r'victim    ' errased.            \n"
                                 "Erase 'other     ' ?(Y/N)\n"
                                 "\n1 file erased.\nPress any key.");
    EXPECT_EQ(entry_of(*disk, VICTIM)[entry::TYPE], 0);
    EXPECT_EQ(entry_of(*disk, OTHER)[entry::TYPE], KIND_CODE);
    EXPECT_EQ(entry_of(*disk, 5)[entry::TYPE], KIND_OPENTYPE);
    EXPECT_FALSE(con->keys_left());
}

TEST_F(Commands, NothingChosenEndsEachCommandQuietly)
{
    two_files(*disk, KIND_BASIC);
    std::vector<uint8_t> before = disk->image();
    keys("x");
    erase(vol());
    keys("x");
    file_check(vol());
    EXPECT_EQ(disk->image(), before);
    EXPECT_EQ(output().find("Erase"), std::string::npos);
    EXPECT_EQ(output().find("All done"), std::string::npos);
    // No erased file: the selection screen says so.
    keys(" ");
    un_delete(vol());
    EXPECT_TRUE(output().ends_with("No files were found!\nPress any key."));
    EXPECT_FALSE(con->keys_left());
}

TEST_F(Commands, EraseAllThenUndeleteAllGivesBackTheSameDisk)
{
    two_files(*disk, KIND_BASIC);
    put_file(*disk, 22, KIND_SNAP48, "snap", {{128, 1}, {128, 2}, {6, 4}});
    std::vector<uint8_t> before = disk->image();
    keys("\r\r\rx" "yyy ");
    erase(vol());
    for (unsigned n : {OTHER, VICTIM, 22u})
        EXPECT_EQ(entry_of(*disk, n)[entry::TYPE], 0);
    // Chosen in list order: other (code), victim (BASIC), snap (48K).
    keys("\r\r\rx" "dae ");
    un_delete(vol());
    // Whole images can match only because d, a and e name the types the files had before. Erasing
    // clears the type byte, so undelete has to be told it.
    EXPECT_EQ(disk->image(), before);
    EXPECT_TRUE(output().ends_with("'snap      ' has been un-errased.\n"
                                   "\n3 files undeleted.\nPress any key."));
    EXPECT_FALSE(con->keys_left());
}

TEST_F(Commands, UndeleteSkipsARefusedFileAndGoesOn)
{
    // Type 0 lays victim out as already erased, so the undelete screen offers it.
    two_files(*disk, 0);
    put_file(*disk, 3, 0, "later", {{6, 1}, {6, 2}});
    set_link(*disk, {5, 2}, {5, 1});
    // Victim loops and is refused; later comes back as opentype.
    keys("\r\rx" " j ");
    un_delete(vol());
    EXPECT_EQ(entry_of(*disk, VICTIM)[entry::TYPE], 0);
    EXPECT_EQ(entry_of(*disk, 3)[entry::TYPE], KIND_OPENTYPE);
    EXPECT_NE(output().find("'victim    ' is corrupt.            \nPress any key.\n"), std::string::npos);
    EXPECT_FALSE(con->keys_left());
}

TEST_F(Commands, CheckExaminesEachChosenFileAndWritesNothing)
{
    two_files(*disk, KIND_BASIC);
    put_file(*disk, 30, KIND_CODE, "third", {{7, 1}, {7, 2}});
    // Ends the chain of "third" after 7/1, although its entry still claims 7/2 as well; this is
    // the one damaged file in the count below.
    set_link(*disk, {7, 1}, {0, 0});
    std::vector<uint8_t> before = disk->image();
    keys("\r\r\rx" " ");
    file_check(vol());
    EXPECT_EQ(after_selection(), "Checking 'other     '....\n"
                                 "Verifying file sector Integrity:\nFile sectors are intact.\n"
                                 "File sector chain is intact and matches FAT.\nFile intact.\n"
                                 "Checking 'victim    '....\n"
                                 "Verifying file sector Integrity:\nFile sectors are intact.\n"
                                 "File sector chain is intact and matches FAT.\nFile intact.\n"
                                 "Checking 'third     '....\n"
                                 "Verifying file sector Integrity:\nFile sectors are intact.\n"
                                 "File sector chain is missing sectors.\n"
                                 "3 file(s) checked, 1 damaged.\n"
                                 "All done.\nPress any key.\n");
    EXPECT_EQ(disk->image(), before);
    // Comparing images would miss a sector rewritten with the same bytes, so the writes are
    // counted too.
    EXPECT_EQ(disk->writes, 0u);
    EXPECT_FALSE(con->keys_left());
}

TEST_F(Commands, CheckEndsWithoutAllDoneWhenAReadFails)
{
    two_files(*disk, KIND_BASIC);
    // Sector 4/2 belongs to "other", the first file chosen, so the failure comes before victim's
    // turn. The single space after the selection keys answers the error message, and no closing
    // prompt follows it.
    disk->fail_sector(0, 4, 2, STATUS_BAD_TRACK);
    keys("\r\rx" " ");
    file_check(vol());
    EXPECT_TRUE(output().ends_with("\nTrack 4 is corrupt.\nPress any key."));
    EXPECT_EQ(output().find("Checking 'victim"), std::string::npos);
    EXPECT_EQ(output().find("All done"), std::string::npos);
    EXPECT_FALSE(con->keys_left());
}

} // namespace
