// The front end of menu items 3, 6 and 7: the typed name, its directory,
// the matches in turn, and how the command ends.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <unistd.h>

#include <cstring>

#include "platform/disk_image.h"

#include "import_support.h"

namespace {

class PcToSpec : public Import {
protected:
    unsigned count(const std::string &text) const
    {
        unsigned n = 0;
        for (size_t at = output().find(text); at != std::string::npos; at = output().find(text, at + 1))
            ++n;
        return n;
    }
    std::string name_of(unsigned n)
    {
        return std::string(reinterpret_cast<const char *>(entry_at(n) + entry::NAME), 10);
    }
    // Entry 1 made a code file of that name, as if already on the disk.
    void code_entry_named(const char *name)
    {
        uint8_t *e = entry_at(1);
        e[entry::TYPE] = KIND_CODE;
        std::memset(e + entry::NAME, ' ', entry::NAME_LEN);
        std::memcpy(e + entry::NAME, name, std::strlen(name));
    }
    std::string current_dir()
    {
        char dir[MAXDIR];
        pc_getcurdir(0, dir);
        return dir;
    }
};

TEST_F(PcToSpec, TypedDirectoryIsSearchedAndTheCurrentOneRestored)
{
    ::mkdir(pc_path("TEXT").c_str(), 0755);
    ::mkdir(pc_path("SUB").c_str(), 0755);
    write_pc_file("TEXT/TWO.DAT", "2");
    write_pc_file("TEXT/ONE.DAT", "1");
    write_pc_file("TEXT/NOT.TXT", "x");
    write_pc_file("SUB/THREE.DAT", "3");
    ASSERT_EQ(pc_chdir("C:\\SUB"), 0);
    // The drive typed is dropped: the search runs on the PC drive C:.
    keys("A:\\TEXT\\*.DAT\r" "ONE\rX" "TWO\rX" " ");
    pc_to_spec(session(), 1);
    EXPECT_FALSE(con->keys_left());
    EXPECT_NE(output().find("Enter file(s) to be copied to +D/Disciple disk :A:\\TEXT\\*.DAT\n"), std::string::npos);
    EXPECT_NE(output().find("Enter +D/Disciple name for 'C:\\TEXT\\ONE.DAT'"), std::string::npos);
    EXPECT_EQ(name_of(1), "ONE       ");
    EXPECT_EQ(name_of(2), "TWO       ");
    EXPECT_EQ(file_data(2, 1), bytes_of("2"));
    EXPECT_EQ(entry_at(3)[entry::TYPE], 0);
    EXPECT_EQ(current_dir(), "SUB");

    // A directory relative to the current one.
    new_disk();
    ::mkdir(pc_path("SUB/IN").c_str(), 0755);
    write_pc_file("SUB/IN/FOUR", "4");
    keys("IN/*\r" "FOUR\rX" " ");
    pc_to_spec(session(), 1);
    EXPECT_EQ(name_of(1), "FOUR      ");
    EXPECT_EQ(current_dir(), "SUB");
}

TEST_F(PcToSpec, EveryMatchIsOfferedAndADeclinedOneDoesNotStopTheOthers)
{
    write_pc_file("A.TXT", "a");
    write_pc_file("B.TXT", "b");
    code_entry_named("A");
    keys("*.*\r" "A\rN" "B\rX" " ");
    pc_to_spec(session(), 1);
    EXPECT_FALSE(con->keys_left());
    EXPECT_NE(output().find("\n1 file copied, 1 skipped, 0 failed.\nPress any key."), std::string::npos);
    EXPECT_EQ(entry_at(1)[entry::TYPE], KIND_CODE);
    EXPECT_EQ(name_of(2), "B         ");
}

TEST_F(PcToSpec, AStopEndsTheCommand)
{
    write_pc_file("A.TXT", "a");
    write_pc_file("B.TXT", "b");
    for (unsigned n = 1; n <= 80; ++n)
        entry_at(n)[entry::TYPE] = KIND_CODE;
    keys("*.TXT\r" "A\r " " ");
    pc_to_spec(session(), 1);
    EXPECT_FALSE(con->keys_left());
    EXPECT_EQ(count("Enter +D/Disciple name for"), 1u);
    // The closing line counts the file that stopped the command.
    EXPECT_NE(output().find("\nFile information area is full.\nPress any key\n0 files copied, 0 skipped, 1 failed."),
              std::string::npos);
    EXPECT_EQ(output().find("No matches"), std::string::npos);
}

TEST_F(PcToSpec, EmptyLineAsksAgainAndNoMatchIsSaid)
{
    keys("\r\rnosuch.*\r ");
    pc_to_spec(session(), 1);
    EXPECT_FALSE(con->keys_left());
    EXPECT_EQ(count("Enter file(s) to be copied to +D/Disciple disk :"), 3u);
    EXPECT_NE(output().find("No matches to 'nosuch.*' found.\nPress any key."), std::string::npos);

    con->clear_output();
    keys("X.PAK\r ");
    pc_to_spec(session(), 2);
    EXPECT_NE(output().find("Enter file(s) to be unpacked :X.PAK\nNo matches to 'X.PAK' found.\nPress any key."),
              std::string::npos);
    con->clear_output();
    keys("X.PAK\r ");
    pc_to_spec(session(), 3);
    EXPECT_NE(output().find("Enter packed file(s) to be viewed :X.PAK\nNo matches to 'X.PAK' found.\nPress any key."),
              std::string::npos);
    EXPECT_FALSE(con->keys_left());
}

TEST_F(PcToSpec, MissingTypedDirectoryHoldsNoMatches)
{
    // A file of the name in the current directory is not taken instead.
    write_pc_file("HERE", "h");
    keys("\\NOWHERE\\HERE\r" " ");
    pc_to_spec(session(), 1);
    EXPECT_FALSE(con->keys_left());
    EXPECT_NE(output().find("No matches to '\\NOWHERE\\HERE' found.\nPress any key."), std::string::npos);
    EXPECT_EQ(entry_at(1)[entry::TYPE], 0);
    EXPECT_EQ(current_dir(), "");
}

TEST_F(PcToSpec, TheImagesInTheDrivesAreNeverOffered)
{
    // Images in both drives, one of them also under a second name; the
    // names differ from anything the drives were opened with.
    std::string error;
    ASSERT_TRUE(create_blank_image(pc_path("TARNWICK.MGT"), error)) << error;
    ASSERT_TRUE(create_blank_image(pc_path("OTHER.MGT"), error)) << error;
    ASSERT_EQ(::link(pc_path("OTHER.MGT").c_str(), pc_path("SAME.MGT").c_str()), 0);
    bay.insert(0, open_disk_image(pc_dir + "/./TARNWICK.MGT", "", error), false);
    bay.insert(1, open_disk_image(pc_path("OTHER.MGT"), "", error), false);
    ASSERT_NE(bay.disk_in(1), nullptr) << error;
    vol().forget_cache();
    write_pc_file("NOTE.TXT", "n");
    keys("*.*\r" "NOTE\rX" " ");
    pc_to_spec(session(), 1);
    EXPECT_FALSE(con->keys_left());
    EXPECT_EQ(count("Enter +D/Disciple name for"), 1u);
    EXPECT_NE(output().find("Enter +D/Disciple name for 'C:\\\\NOTE.TXT'"), std::string::npos);

    // Only images are left out: with nothing else there is no match.
    std::remove(pc_path("NOTE.TXT").c_str());
    con->clear_output();
    keys("*.MGT\r ");
    pc_to_spec(session(), 1);
    EXPECT_NE(output().find("No matches to '*.MGT' found."), std::string::npos);
    EXPECT_FALSE(con->keys_left());
}

TEST_F(PcToSpec, SkipOnTheDetailsScreenStoresNothingAndKeepsTheFileItWouldReplace)
{
    write_pc_file("A.TXT", "new");
    write_pc_file("B.TXT", "b");
    code_entry_named("A");
    // A: replace, then skip after all; B: stored.
    keys("*.TXT\r" "A\rY" "S" "B\rX" " ");
    pc_to_spec(session(), 1);
    EXPECT_FALSE(con->keys_left());
    EXPECT_NE(output().find("\n1 file copied, 1 skipped, 0 failed.\nPress any key."), std::string::npos);
    EXPECT_NE(output().find("S) Skip this file.\nX) Continue.\n"), std::string::npos);
    EXPECT_EQ(entry_at(1)[entry::TYPE], KIND_CODE);
    EXPECT_EQ(name_of(2), "B         ");
    EXPECT_EQ(entry_at(3)[entry::TYPE], 0);
}

TEST_F(PcToSpec, TheClosingLineCountsWhatBecameOfEachFile)
{
    write_pc_file("A.TXT", "a");
    write_pc_file("B.TXT", "b");
    write_pc_file("C.Z80", "too short for a snapshot");
    write_pc_file("D.TXT", "d");
    code_entry_named("B");
    // A copied, B declined, C refused with its message, D skipped.
    keys("*.*\r" "A\rX" "B\rN" "C\r " "D\rS" " ");
    pc_to_spec(session(), 1);
    EXPECT_FALSE(con->keys_left());
    EXPECT_EQ(count("Enter +D/Disciple name for"), 4u);
    const std::string tail = "\n1 file copied, 2 skipped, 1 failed.\nPress any key.";
    ASSERT_GE(output().size(), tail.size());
    EXPECT_EQ(output().substr(output().size() - tail.size()), tail);
}

} // namespace
