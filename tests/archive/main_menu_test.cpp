// The archive commands from the main menu: item 5 packs, item 7 lists the
// archives that match a pattern as one paged listing, item 6 unpacks them
// one after another.
#include "archive_fixture.h"
#include "menus/shell.h"

namespace {

// Drives items 5, 6 and 7 through typed keys: a test writes archives to the PC drive or files to
// the disk, queues the key sequence, runs tarnwick() and checks the printed text and the disk.
// Every queue ends in X, which leaves the menu, and the keys_left() checks show that no queued key
// was left over.
class ArchiveMainMenu : public ArchiveTest {
protected:
    // Builds an archive of one-sector 48K snapshots, named a1, a2 and so on for the letter 'a'.
    // The seed letter + i gives the images within one archive different seeds.
    static Bytes snaps(char letter, int count)
    {
        std::vector<Bytes> records;
        for (int i = 1; i <= count; ++i)
            records.push_back(record_of(record_header(KIND_SNAP48, std::string(1, letter) + std::to_string(i), 1),
                                        {stored_block(images(1, static_cast<unsigned>(letter + i)))}));
        return archive_of(records);
    }
};

TEST_F(ArchiveMainMenu, ViewListsEveryMatchingArchivePagedAsOne)
{
    write_pc_file("ONE.PAK", snaps('a', 15));
    write_pc_file("TWO.PAK", snaps('b', 15));
    write_pc_file("OTHER.TXT", std::string("not an archive"));
    // After the pattern, the first space answers the scroll pause and the second the closing
    // prompt.
    keys("7*.PAK\r  X");
    EXPECT_EQ(tarnwick(session()), 0);
    EXPECT_FALSE(con->keys_left());
    const std::string &out = output();
    size_t one = out.find("\fViewing contents of 'C:\\\\ONE.PAK'.........\nNo compression.\n");
    size_t two = out.find("\nViewing contents of 'C:\\\\TWO.PAK'.........\nNo compression.\n");
    ASSERT_NE(one, std::string::npos);
    ASSERT_NE(two, std::string::npos);
    EXPECT_EQ(out.find("OTHER"), std::string::npos);
    // 17 lines of the first archive, the second's heading, flag line and
    // four files make the page; the rest follows, then the closing prompt.
    size_t pause = out.find("Press any key to scroll.\r");
    ASSERT_NE(pause, std::string::npos);
    EXPECT_GT(pause, two);
    // A listing line is 32 characters and a newline, so these 33 are the last line of the page.
    // The page holds 17 + 2 + 4 = 23 lines, which leaves b5 to b15, too few for a second pause.
    EXPECT_EQ(out.substr(pause - 33, 33), "b4            1 48K Snapshot    \n");
    EXPECT_EQ(count_of("Press any key to scroll."), 1u);
    size_t end = out.find("b15           1 48K Snapshot    \n\n\nPress any key to continue.");
    EXPECT_NE(end, std::string::npos);
}

TEST_F(ArchiveMainMenu, ViewGoesOnAfterAFileItCannotHandle)
{
    // The refusal of this one-byte file waits for a key, so the first space goes to it and the
    // second to the closing prompt.
    write_pc_file("A.PAK", Bytes{5});
    write_pc_file("B.PAK", snaps('b', 1));
    keys("7*.PAK\r  X");
    EXPECT_EQ(tarnwick(session()), 0);
    EXPECT_NE(output().find("This file cannont be handled by this program.\nPress any key.\n"
                            "Viewing contents of 'C:\\\\B.PAK'"),
              std::string::npos);
    EXPECT_FALSE(con->keys_left());
}

TEST_F(ArchiveMainMenu, PackedFilesListAndUnpackThroughTheMenu)
{
    // These 1536 bytes exceed the 1530 that three sectors hold at 510 each, hence the 4 in the
    // listing.
    files->add_code(1, "CODE", images(3, 1), 30000);
    files->add_basic(2, "PROG", basic_line(10, {0xF5, "\"hi\"", 0x0D}));
    // Both are read now because new_disk() takes the files away before the unpacked copies can be
    // compared.
    Bytes code = data_of(1), prog = data_of(2);
    keys("5\r\rxSET.PAK\r "
         "7SET.PAK\r "
         "X");
    EXPECT_EQ(tarnwick(session()), 0);
    EXPECT_NE(output().find("CODE          4 Code 30000,1536 \nPROG          1 Basic           \n\n"
                            "\nPress any key to continue."),
              std::string::npos);

    new_disk();
    write_pc_file("MORE.PAK", snaps('m', 2));
    // MORE.PAK was written after SET.PAK but is unpacked first, so its snapshots take entries 1
    // and 2, and CODE and PROG take 3 and 4.
    keys("6*.PAK\r X");
    con->clear_output();
    EXPECT_EQ(tarnwick(session()), 0);
    EXPECT_FALSE(con->keys_left());
    EXPECT_NE(output().find("Unpacking 'm1        ' from MORE.PAK :"), std::string::npos);
    EXPECT_NE(output().find("Unpacking 'CODE      ' from SET.PAK :"), std::string::npos);
    EXPECT_NE(output().find("\n4 files copied, 0 skipped, 0 failed.\nPress any key."), std::string::npos);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(entry_at(1) + 1), 2), "m1");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(entry_at(3) + 1), 4), "CODE");
    EXPECT_EQ(data_of(3), code);
    EXPECT_EQ(data_of(4), prog);
}

} // namespace
