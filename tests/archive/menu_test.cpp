// Menu items 6 and 7 through their front end: every archive that matches
// the typed name is unpacked or listed in turn, the listing paging across
// archives with one line counter, and a failure ending the command.
#include <cstring>

#include "archive_fixture.h"
#include "menus/copy_from_pc.h"

namespace {

class ArchiveMenu : public ArchiveTest {
protected:
    // An archive of `count` one-sector files named prefix1, prefix2, ...
    static Bytes archive_named(const std::string &prefix, int count, unsigned seed)
    {
        std::vector<Bytes> records;
        for (int i = 1; i <= count; ++i)
            records.push_back(record_of(record_header(KIND_CODE, prefix + std::to_string(i), 1),
                                        {stored_block(images(1, seed + static_cast<unsigned>(i)))}));
        return archive_of(records);
    }
    std::string name_of(unsigned n) { return std::string(reinterpret_cast<const char *>(entry_at(n) + 1), 10); }
    size_t count_of(const std::string &text) const
    {
        size_t n = 0;
        for (size_t at = output().find(text); at != std::string::npos; at = output().find(text, at + 1))
            ++n;
        return n;
    }
};

TEST_F(ArchiveMenu, ViewListsEveryMatchAndPagesAcrossThem)
{
    write_pc_file("ONE.PAK", archive_named("a", 15, 0));
    write_pc_file("TWO.PAK", archive_named("b", 15, 100));
    write_pc_file("NOT.TXT", "x");
    // The pause falls inside the second archive; then the closing key.
    keys("*.PAK\r" " " " ");
    pc_to_spec(session(), 3);
    EXPECT_FALSE(con->keys_left());
    const std::string &out = output();
    size_t one = out.find("Viewing contents of 'C:\\\\ONE.PAK'.........\n");
    size_t two = out.find("Viewing contents of 'C:\\\\TWO.PAK'.........\n");
    ASSERT_NE(one, std::string::npos) << out;
    ASSERT_NE(two, std::string::npos) << out;
    EXPECT_LT(one, two);
    // Heading, flag line and 15 files of the first archive, then heading,
    // flag line and four files of the second make the page of 23.
    size_t pause = out.find("Press any key to scroll.\r");
    ASSERT_NE(pause, std::string::npos);
    EXPECT_GT(pause, two);
    EXPECT_EQ(out.substr(pause - 33, 3), "b4 ");
    EXPECT_EQ(count_of("Press any key to scroll."), 1u);
    // 11 lines after the pause: no second pause before the last prompt.
    EXPECT_EQ(out.substr(out.size() - 27), "\nPress any key to continue.");
    EXPECT_EQ(out.find("NOT.TXT"), std::string::npos);
}

TEST_F(ArchiveMenu, ViewGoesOnAfterAFileThatIsNotAnArchive)
{
    write_pc_file("A.PAK", Bytes{2});
    write_pc_file("B.PAK", archive_named("b", 1, 0));
    keys("*.PAK\r" "  ");
    pc_to_spec(session(), 3);
    EXPECT_FALSE(con->keys_left());
    EXPECT_NE(output().find("This file cannont be handled by this program.\nPress any key.\n"
                            "Viewing contents of 'C:\\\\B.PAK'"),
              std::string::npos);
    EXPECT_NE(output().find("b1 "), std::string::npos);
    EXPECT_NE(output().find("Press any key to continue."), std::string::npos);
}

TEST_F(ArchiveMenu, UnpackGoesOnAfterAFileThatIsNotAnArchive)
{
    write_pc_file("A.PAK", "not an archive");
    write_pc_file("B.PAK", archive_named("b", 1, 0));
    keys("*.PAK\r" " " " ");
    vol().forget_cache();
    pc_to_spec(session(), 2);
    EXPECT_FALSE(con->keys_left());
    EXPECT_NE(output().find("Unable to handle 'C:\\\\A.PAK': not a packed archive.\nPress any key."),
              std::string::npos);
    EXPECT_EQ(name_of(1), "b1        ");
    EXPECT_NE(output().find("\n1 file copied, 0 skipped, 1 failed.\nPress any key."), std::string::npos);
}

TEST_F(ArchiveMenu, UnpackUnpacksEveryMatchInTurn)
{
    write_pc_file("ONE.PAK", archive_named("a", 2, 0));
    write_pc_file("TWO.PAK", archive_named("b", 2, 100));
    keys("*.PAK\r" " ");
    vol().forget_cache();
    pc_to_spec(session(), 2);
    EXPECT_FALSE(con->keys_left());
    EXPECT_NE(output().find("Unpacking 'b2        ' from TWO.PAK :"), std::string::npos) << output();
    EXPECT_EQ(name_of(1), "a1        ");
    EXPECT_EQ(name_of(2), "a2        ");
    EXPECT_EQ(name_of(3), "b1        ");
    EXPECT_EQ(name_of(4), "b2        ");
    EXPECT_EQ(data_of(4), data_of_images(images(1, 102)));
    expect_sound_chain(4);
    // Unpacking ends with the closing line alone.
    const std::string tail = "\n4 files copied, 0 skipped, 0 failed.\nPress any key.";
    ASSERT_GE(output().size(), tail.size());
    EXPECT_EQ(output().substr(output().size() - tail.size()), tail);
    EXPECT_EQ(output().find("Press any key"), output().size() - 14);
}

TEST_F(ArchiveMenu, UnpackStopsWhenAReplacementIsDeclined)
{
    write_pc_file("ONE.PAK", archive_named("a", 1, 0));
    write_pc_file("THREE.PAK", archive_named("a", 1, 50));
    write_pc_file("TWO.PAK", archive_named("c", 1, 0));
    keys("*.PAK\r" "n" " ");
    vol().forget_cache();
    pc_to_spec(session(), 2);
    EXPECT_FALSE(con->keys_left());
    EXPECT_NE(output().find("\n1 file copied, 1 skipped, 0 failed.\nPress any key."), std::string::npos);
    // ONE.PAK, then THREE.PAK asks about a1 and stops: TWO.PAK is not
    // unpacked.
    EXPECT_NE(output().find("'a1        ' already exists. Overwrite (Y/N)?"), std::string::npos) << output();
    EXPECT_EQ(output().find("TWO.PAK"), std::string::npos);
    EXPECT_EQ(entry_at(2)[entry::TYPE], 0);
    EXPECT_EQ(data_of(1), data_of_images(images(1, 1)));
}

} // namespace
