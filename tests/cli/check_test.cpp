// tarnwick check: every file in use checked, each fault one line on
// standard error, the summary on standard output; the faults are those
// the utilities' integrity check finds on the same disk.
#include <functional>
#include <string>
#include <vector>

#include "cli_run.h"
#include "support/maintenance_disks.h"

namespace {

// Damages a small disk image in one chosen way, runs the check command on it, and holds its exit
// status and output against the text expected. The same image then goes to another judge: the
// menu's own check in the first table, that check and the get command in the second.
// write_damaged() has to come first, since it writes the x.mgt that the runs read and returns the
// file count that menu_check() needs. menu_check() works on a copy, so x.mgt stays as the damage
// left it.
class Check : public CliRun {
protected:
    // The utilities' check of the first `files` files, on a copy.
    std::string menu_check(unsigned files)
    {
        // The menu gets a copy so that nothing it does to its image can reach x.mgt, which the
        // caller may still read or compare.
        copy("x.mgt", "by_menu.mgt");
        // One return is sent for each file, so a wrong count would put the closing keys out of
        // step with the menu. The X keys at the end let the program leave by itself, as menu()
        // requires.
        Outcome m = menu({"by_menu.mgt"}, "84" + std::string(files, '\r') + "X XX");
        EXPECT_EQ(m.status, 0);
        EXPECT_NE(m.out.find("All done."), std::string::npos) << m.out;
        return m.out;
    }
    // x.mgt: other and victim (BASIC), damaged; the files then in use.
    unsigned write_damaged(const std::function<void(MemoryDiskette &)> &damage)
    {
        // Each call starts from a fresh disk, so the damage of one table row never carries over
        // into the next.
        MemoryDiskette d;
        two_files(d, KIND_BASIC);
        damage(d);
        write_image("x.mgt", d);
        // Slot 3 is in use only when the damage put a file there, as the rows with "twin" and
        // "open" do; a type of 0 marks a free entry. The result is then 3, otherwise 2.
        return entry_of(d, 3)[entry::TYPE] ? 3 : 2;
    }
};

TEST_F(Check, SoundFilesGiveTheSummaryAlone)
{
    MemoryDiskette d;
    two_files(d, KIND_BASIC);
    write_image("x.mgt", d);
    Outcome r = tarnwick({"check", "x.mgt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "2 files checked, 0 damaged\n");
    EXPECT_EQ(r.err, "");
    std::string m = menu_check(2);
    // Looks for a second "File intact.", one for each file. The inner search finds the first and
    // the outer one starts a character later. If there is none at all, npos + 1 wraps to 0 and the
    // outer search fails as well.
    EXPECT_NE(m.find("File intact.\n", m.find("File intact.\n") + 1), std::string::npos) << m;

    // An image of zeros has no entry in use, so the check counts 0 files and still succeeds: an
    // empty disk is not a fault.
    write_file("blank.mgt", std::string(819200, '\0'));
    Outcome blank = tarnwick({"check", "blank.mgt"});
    EXPECT_EQ(blank.status, 0);
    EXPECT_EQ(blank.out, "0 files checked, 0 damaged\n");
}

TEST_F(Check, EachFaultIsOneLineAndTheMenuFindsItToo)
{
    // Most rows break one property of victim, whose data starts at track 5, sector 1. Ending the
    // chain at {5, 2} leaves it short of the sector count, while lowering the count to 2 leaves
    // the chain too long. In the header row one bit is flipped in the data's copy alone, so the
    // entry's copy no longer agrees with it.
    const struct {
        const char *what;
        std::function<void(MemoryDiskette &)> damage;
        // Compared whole, so an extra line or another order fails. One cause may give several
        // lines: twin takes over {5, 2}, which makes both files share it and also cuts victim's
        // chain, three lines in all.
        std::string says;        // on standard error
        // Only searched for within the menu's output, which holds much else besides.
        const char *menu_says;   // what the menu's check shows
        // Counts damaged files, not faults: the three lines of the shared sectors row still make 2
        // damaged.
        const char *summary;
    } cases[] = {
        {"type against header", [](MemoryDiskette &d) { entry_of(d, VICTIM)[entry::TYPE] = KIND_CODE; },
         "tarnwick: x.mgt: victim: the file type and the type byte of its header differ\n",
         "File type and file byte in file data area don't match!\n", "2 files checked, 1 damaged\n"},
        {"shared sectors", [](MemoryDiskette &d) { put_file(d, 3, KIND_CODE, "twin", {{5, 2}}); },
         // twin's sector ends victim's chain there.
         "tarnwick: x.mgt: victim: shares sectors with 'twin'\n"
         "tarnwick: x.mgt: victim: the sector chain ends before the sector count is reached\n"
         "tarnwick: x.mgt: twin: shares sectors with 'victim'\n",
         "File shares sectors with 'twin      '!\n", "3 files checked, 2 damaged\n"},
        {"chain ends early", [](MemoryDiskette &d) { set_link(d, {5, 2}, {0, 0}); },
         "tarnwick: x.mgt: victim: the sector chain ends before the sector count is reached\n",
         "File sector chain is missing sectors.\n", "2 files checked, 1 damaged\n"},
        {"impossible track", [](MemoryDiskette &d) { set_link(d, {5, 2}, {90, 1}); },
         "tarnwick: x.mgt: victim: impossible track number 90 in the sector chain\n",
         "Impossible track number (90) in sector chain.\n", "2 files checked, 1 damaged\n"},
        {"impossible sector", [](MemoryDiskette &d) { set_link(d, {5, 2}, {5, 11}); },
         "tarnwick: x.mgt: victim: impossible sector number 11 in the sector chain\n",
         "Impossible sector number (11) in sector chain.\n", "2 files checked, 1 damaged\n"},
        {"sector not in the map", [](MemoryDiskette &d) { set_map_bit(d, VICTIM, {5, 3}, false); },
         "tarnwick: x.mgt: victim: a sector of the chain is not in the file's map, or comes twice\n",
         "Sector in chain that does not occur in FAT.\n", "2 files checked, 1 damaged\n"},
        {"chain too long", [](MemoryDiskette &d) { set_entry_sectors(entry_of(d, VICTIM), 2); },
         "tarnwick: x.mgt: victim: the sector chain runs on past the sector count\n",
         "More sectors in chain than indicated in file header.\n", "2 files checked, 1 damaged\n"},
        {"map not covered", [](MemoryDiskette &d) { set_map_bit(d, VICTIM, {6, 1}, true); },
         "tarnwick: x.mgt: victim: the file's map names sectors that the chain never reaches\n",
         "File FAT does not match sector chain.\n", "2 files checked, 1 damaged\n"},
        {"header against data", [](MemoryDiskette &d) { d.sector_data(5, 1)[header::START] ^= 1; },
         "tarnwick: x.mgt: victim: the header in the entry differs from the first 9 bytes of the data\n",
         "File header data does not match first 9 bytes of file.\n", "2 files checked, 1 damaged\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const unsigned files = write_damaged(c.damage);
        // Kept to show that the check only reads: the image must have the same bytes after the
        // run, even when faults were found.
        const std::string before = read_file("x.mgt");
        Outcome r = tarnwick({"check", "x.mgt"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.summary);
        EXPECT_EQ(r.err, c.says);
        EXPECT_EQ(difference(read_file("x.mgt"), before), "");
        std::string m = menu_check(files);
        EXPECT_NE(m.find(c.menu_says), std::string::npos) << m;
    }
}

// A file that get cannot copy is damaged, its fault named as get names
// it; the utilities' check, which makes the four checks alone, passes it.
TEST_F(Check, WhatGetNeedsIsCheckedAndNamedAsGetNamesIt)
{
    const struct {
        const char *what;
        std::function<void(MemoryDiskette &)> damage;
        // May say more than get does: in the first two rows check adds the reason in brackets, so
        // the two texts are kept apart.
        std::string says;                   // by check, on standard error
        std::vector<std::string> get_args; // the get of the file, and
        std::string get_says;               // what it says
    } cases[] = {
        {"length past the chain",
         [](MemoryDiskette &d) {
             // Two sectors hold 2 * 510 = 1020 bytes, so a length of 1021 asks for one byte more
             // than the chain can give.
             put_file(d, 3, KIND_OPENTYPE, "open", {{6, 1}, {6, 2}});
             set_opentype_length(entry_of(d, 3), 2 * SECTOR_DATA + 1);
         },
         "tarnwick: x.mgt: open: the file's sector chain ends early (its length is 1021 bytes)\n",
         {"open", "-d", "-"}, "tarnwick: x.mgt: open: the file's sector chain ends early\n"},
        {"line past the program", [](MemoryDiskette &d) { d.sector_data(5, 1)[header::SIZE + 2] += 1; },
         "tarnwick: x.mgt: victim: read past the end of the file (a BASIC line runs past the end of the program)\n",
         {"victim", "-d", "-"}, "tarnwick: x.mgt: victim: read past the end of the file\n"},
        {"line number above 9999",
         [](MemoryDiskette &d) {
             // The line number is stored high byte first, right behind the 9 header bytes: 10000
             // is 39 * 256 + 16, so the bytes become 39 and 16. It is the lowest number that is
             // refused.
             d.sector_data(5, 1)[header::SIZE] = 10000 >> 8;
             d.sector_data(5, 1)[header::SIZE + 1] = 10000 & 0xFF;
         },
         "tarnwick: x.mgt: victim: a line number above 9999 (10000) ends the listing\n", {"victim", "-d", "-"},
         "tarnwick: x.mgt: victim: a line number above 9999 (10000) ends the listing\n"},
        {"type byte with flag bits against the header",
         [](MemoryDiskette &d) {
             // The extra bit 0x40 matters: in the other table a plain type that disagrees with the
             // header is reported by both checks, but here the menu passes the file and only the
             // tape form is refused.
             entry_of(d, VICTIM)[entry::TYPE] = KIND_BASIC | 0x40;
             d.sector_data(5, 1)[header::TYPE] = KIND_CODE - 1;
         },
         "tarnwick: x.mgt: victim: its file header disagrees with its type or length: it cannot go on a tape\n",
         {"victim", "--tap", "-"},
         "tarnwick: x.mgt: victim: its file header disagrees with its type or length: it cannot go on a tape\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const unsigned files = write_damaged(c.damage);
        Outcome r = tarnwick({"check", "x.mgt"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.says);
        // Gives, for example, get x.mgt victim -d -. The row supplies the arguments because the
        // tape fault shows up only when a tape is asked for.
        std::vector<std::string> get = {"get", "x.mgt"};
        get.insert(get.end(), c.get_args.begin(), c.get_args.end());
        Outcome g = tarnwick(get);
        EXPECT_EQ(g.status, 1);
        EXPECT_EQ(g.err, c.get_says);
        // The menu must find nothing here, which shows that these faults lie outside its checks.
        // With three files at most, the text cannot be the tail of a larger number such as 10.
        EXPECT_NE(menu_check(files).find("0 damaged."), std::string::npos);
    }
}

} // namespace
