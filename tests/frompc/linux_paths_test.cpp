// Typed Linux paths in the menus: absolute, relative and home paths,
// long names kept, the PC drive's own directory back afterwards.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "menus/archive_menus.h"
#include "menus/copy_to_pc.h"

#include "import_support.h"

namespace {

// Three sibling directories are made in the PC directory: the drive begins in start, HOME points
// to home, and away needs a typed path. The tests send keys to a menu function, then compare
// console text and bytes with what was typed. HOME is changed for the whole process, so TearDown
// has to put the saved value back.
class LinuxPaths : public Import {
protected:
    void SetUp() override
    {
        Import::SetUp();
        for (const char *d : {"start", "home", "away"})
            ::mkdir(pc_path(d).c_str(), 0755);
        char real[PATH_MAX];
        // Printed paths are compared as text with ones built from top, so top is the resolved
        // absolute path; a symbolic link could make equal places compare unequal.
        ASSERT_NE(::realpath(pc_dir.c_str(), real), nullptr);
        top = real;
        pc_drives_reset(top + "/start");
        const char *home = std::getenv("HOME");
        old_home = home ? home : "";
        ::setenv("HOME", (top + "/home").c_str(), 1);
    }
    void TearDown() override
    {
        ::setenv("HOME", old_home.c_str(), 1);
        Import::TearDown();
    }
    // The name field is padded with blanks, so a fixed length of 10 is read: F comes back as F and
    // nine blanks.
    std::string name_of(unsigned n) { return std::string(reinterpret_cast<const char *>(entry_at(n) + entry::NAME), 10); }
    std::string top, old_home;
};

TEST_F(LinuxPaths, Menu3FindsFilesOutsideTheStartDirectoryUnderTheirWholeNames)
{
    write_pc_file("away/A long file name.bin", std::string("\x01\x02", 2));
    write_pc_file("x.bin", std::string("\x03", 1));
    write_pc_file("home/notes.bin", std::string("\x04", 1));
    const struct {
        std::string typed, shown;
    } cases[] = {
        {top + "/away/A long*", top + "/away/A long file name.bin"},
        {"../x.bin", top + "/x.bin"},
        {"~/notes.bin", top + "/home/notes.bin"},
        {"../away/*.BIN", top + "/away/A long file name.bin"},
    };
    for (const auto &c : cases) {
        new_disk();
        con->clear_output();
        keys(c.typed + "\r" "F\r" "X" " ");
        pc_to_spec(session(), 1);
        EXPECT_FALSE(con->keys_left()) << c.typed;
        EXPECT_NE(output().find("Enter +D/Disciple name for '" + c.shown + "'"), std::string::npos) << c.typed << output();
        EXPECT_EQ(name_of(1), "F         ") << c.typed;
        // The next relative case counts on this: ../x.bin is x.bin in top only while the drive
        // still stands in start.
        EXPECT_EQ(pc_host_path(""), top + "/start");
    }
}

TEST_F(LinuxPaths, AMissingDirectoryOrUserHoldsNoMatches)
{
    for (const std::string typed : {"/no/such/dir/*", "~no-such-user-here/*", "../start/nothing*", "~", "../away/"}) {
        con->clear_output();
        keys(typed + "\r" " ");
        pc_to_spec(session(), 1);
        // The message repeats the text as typed, ~ and .. unresolved. A path naming a directory
        // itself, such as ~ or ../away/, counts as no match too.
        EXPECT_NE(output().find("No matches to '" + typed + "' found."), std::string::npos) << typed;
        EXPECT_EQ(pc_host_path(""), top + "/start");
    }
}

TEST_F(LinuxPaths, Menu2WritesAWholeLinuxNameWhereADosNameIsCut)
{
    write_pc_file("start/DATA.BIN", std::string("\x05\x06", 2));
    keys(std::string("DATA.BIN\r" "D\r" "X" " "));
    pc_to_spec(session(), 1);
    keys("\rX" "~/A long output name.bin\r" "X" " ");
    spec_to_pc(session());
    EXPECT_FALSE(con->keys_left());
    EXPECT_NE(output().find("to '" + top + "/home/A long output name.bin'"), std::string::npos) << output();
    EXPECT_EQ(read_pc_file("home/A long output name.bin"), hex("05 06"));
    // A path that ends in a directory names no file to write.
    keys("\rX" "~/\r" "  ");
    spec_to_pc(session());
    EXPECT_FALSE(con->keys_left());
    EXPECT_NE(output().find("Is a directory"), std::string::npos) << output();
    // A bare name is still cut: of the 12 letters in LONGNAMEFILE the first 8 stay, giving
    // LONGNAME.BIN in start.
    keys("\rX" "LONGNAMEFILE.BIN\r" "X" " ");
    spec_to_pc(session());
    EXPECT_EQ(read_pc_file("start/LONGNAME.BIN"), hex("05 06"));
}

} // namespace
