// Tapes copied from the PC through menu 3: the files they hold stored under
// their tape names with one "Copying" line each and no questions, damaged
// blocks told and passed over, skipped blocks counted, name clashes asked.
#include <gtest/gtest.h>

#include "console/console.h"
#include "formats/tape_builders.h"
#include "import_support.h"

namespace {

// Writes tape images as PC files, imports them, and checks the console text, the keys left over
// and the entries and bytes on the disk. Most tests use the three files of small_pairs, either as
// a sound tape or through damaged_tape, and build the expected progress lines with copying(). The
// disk and the console output carry over between imports within a test, so new_disk and
// clear_output mark where a case starts afresh.
class TapeMenu : public Import {
protected:
    // The "Copying" line of a file of one sector.
    static std::string copying(const std::string &pc_name, const std::string &name)
    {
        // Ten backspaces step back over "% complete", three more over the padded "  0", and "100"
        // overwrites it. A file of one sector goes from 0 to 100 in one step.
        return "Copying 'C:\\\\" + pc_name + "' to '" + name + "' :   0% complete" + std::string(10, '\b') +
               "\b\b\b100\n";
    }
};

// A program and two code files, each of one sector.
std::vector<Pair> small_pairs()
{
    // Names are padded to ten characters because the tests compare them with the full name field
    // of the disk entry. Even the longest body, 300 bytes plus nine of file header, fits one
    // 512-byte sector, as copying() requires.
    return {
        {0, "loader    ", 10, 30, pattern(45, 1)},
        {3, "code      ", 32768, 32768, pattern(300, 2)},
        {3, "more      ", 40000, 32768, pattern(20, 3)},
    };
}

// The same files with the data block of the second one damaged.
Bytes damaged_tape()
{
    const std::vector<Pair> pairs = small_pairs();
    Bytes bad = rom_block(0xFF, pairs[1].body);
    // One flipped bit spoils the block's XOR checksum while its length still agrees with the
    // header before it.
    bad.back() ^= 0x80;
    const Pair &p0 = pairs[0], &p2 = pairs[2];
    return tap_of({header_block(p0.type, p0.name, 45, p0.param1, p0.param2), rom_block(0xFF, p0.body),
                   header_block(3, pairs[1].name, 300, 32768, 32768), bad,
                   header_block(p2.type, p2.name, 20, p2.param1, p2.param2), rom_block(0xFF, p2.body)});
}

TEST_F(TapeMenu, TapeFilesAreStoredUnderTheirNamesWithALineEach)
{
    const std::vector<Pair> pairs = small_pairs();
    for (const char *pc_name : {"GAME.TAP", "demo.Tap"}) {
        SCOPED_TRACE(pc_name);
        // Without a fresh disk the second pass would meet the names stored by the first and ask
        // about them, with no key queued to answer.
        new_disk();
        con->clear_output();
        write_pc_file(pc_name, tap_of_pairs(pairs));
        EXPECT_EQ(run_import(pc_name, ""), 0);
        EXPECT_FALSE(con->keys_left());
        const std::string &out = output();
        std::string lines;
        for (const Pair &p : pairs)
            lines += copying(pc_name, p.name);
        // The lines are searched for as one string, so their order counts and nothing may come
        // between them.
        EXPECT_NE(out.find(lines), std::string::npos) << out;
        EXPECT_EQ(out.find("Enter +D/Disciple name"), std::string::npos);
        EXPECT_EQ(out.find("Select details"), std::string::npos);
        for (unsigned n = 1; n <= pairs.size(); ++n) {
            const Pair &p = pairs[n - 1];
            const uint8_t *e = entry_at(n);
            // The disk type is the tape type plus one: program 0 becomes 1, code 3 becomes 4.
            EXPECT_EQ(e[entry::TYPE], p.type + 1);
            EXPECT_EQ(std::string(reinterpret_cast<const char *>(e + entry::NAME), 10), p.name);
            EXPECT_EQ(e[entry::HEADER], p.type);
            EXPECT_EQ(get16(e + entry::LENGTH), p.body.size());
            // The nine bytes before the body are the type, the length and three more words, low
            // byte first. For the program, 1E 00 is param2 (30) and 0A 00 is param1 (10); for
            // code, 00 80 is 32768 and 40 9C is 40000.
            EXPECT_EQ(file_data(n, static_cast<long>(9 + p.body.size())),
                      join({{p.type, static_cast<uint8_t>(p.body.size()), static_cast<uint8_t>(p.body.size() >> 8)},
                            hex(n == 1 ? "CB 5C 1E 00 0A 00" : n == 2 ? "00 80 00 00 00 00" : "40 9C 00 00 00 00"),
                            p.body}));
        }
    }
}

TEST_F(TapeMenu, ADamagedBlockIsToldAndTheRestStored)
{
    write_pc_file("GAME.TAP", damaged_tape());
    // The single space answers the "Press any key" after the damaged block.
    EXPECT_EQ(run_import("GAME.TAP", " "), 0);
    EXPECT_FALSE(con->keys_left());
    // Headers count as blocks too, so the data of the second file is block 4.
    EXPECT_NE(output().find(copying("GAME.TAP", "loader    ") +
                            "'GAME' block 4 has a wrong checksum: not copied.\nPress any key.\n" +
                            copying("GAME.TAP", "more      ")),
              std::string::npos)
        << output();
    EXPECT_EQ(entry_at(1)[entry::TYPE], KIND_BASIC);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(entry_at(2) + entry::NAME), 10), "more      ");
    // The damaged file leaves no gap: "more" takes entry 2 and entry 3 stays free.
    EXPECT_EQ(entry_at(3)[entry::TYPE], 0);
}

TEST_F(TapeMenu, ATzxOfHeaderlessDataAndATone)
{
    Tzx tzx;
    // The tone is block 1 and is the one counted as skipped, which makes the headerless data block
    // 2.
    tzx.tone(2168, 100).standard(rom_block(0xFF, pattern(30, 4)));
    write_pc_file("demo.tzx", tzx.bytes);
    EXPECT_EQ(run_import("demo.tzx", " "), 0);
    EXPECT_FALSE(con->keys_left());
    // The name is read back from the disk, so the test holds the message and the entry to the same
    // name without fixing what it is.
    const std::string name(reinterpret_cast<const char *>(entry_at(1) + entry::NAME), 10);
    EXPECT_NE(output().find("Block 2 has no header: copied as code '" + name + "'.\n" + copying("demo.tzx", name) +
                            "1 block(s) a ROM loader cannot read skipped.\nPress any key."),
              std::string::npos)
        << output();
    EXPECT_EQ(entry_at(1)[entry::TYPE], KIND_CODE);
    // 1E 00 is the length 30. With no header to give a start address, 32768 (00 80) is stored.
    EXPECT_EQ(file_data(1, 9 + 30), join({hex("03 1E 00 00 80 00 00 00 00"), pattern(30, 4)}));
}

TEST_F(TapeMenu, ANameOnTheDiskIsAskedAbout)
{
    const std::vector<Pair> pairs = small_pairs();
    write_pc_file("OLD", "old");
    // Stored as "code", this file clashes with the second file of the tape and occupies entry 1.
    EXPECT_EQ(run_import("OLD", "code\rX"), 0);
    write_pc_file("GAME.TAP", tap_of_pairs(pairs));
    con->clear_output();
    // Kept: the other files are still copied.
    EXPECT_EQ(run_import("GAME.TAP", "N"), 0);
    EXPECT_FALSE(con->keys_left());
    EXPECT_NE(output().find("File already exists. Overwrite (Y/N)?"), std::string::npos);
    EXPECT_EQ(entry_at(1)[entry::TYPE], KIND_OPENTYPE);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(entry_at(2) + entry::NAME), 10), "loader    ");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(entry_at(3) + entry::NAME), 10), "more      ");

    // Replaced: the new code file takes the old one's entry.
    new_disk();
    // new_disk renews only the disk; the PC files OLD and GAME.TAP are still there to import
    // again.
    EXPECT_EQ(run_import("OLD", "code\rX"), 0);
    EXPECT_EQ(run_import("GAME.TAP", "Y"), 0);
    EXPECT_FALSE(con->keys_left());
    // "loader" comes first on the tape but finds entry 1 taken and goes to entry 2; "code" then
    // reuses entry 1.
    EXPECT_EQ(entry_at(1)[entry::TYPE], KIND_CODE);
    EXPECT_EQ(file_data(1, 9 + 300), join({hex("03 2C 01 00 80 00 00 00 00"), pattern(300, 2)}));
    EXPECT_EQ(entry_at(2)[entry::TYPE], KIND_BASIC);
    EXPECT_EQ(entry_at(3)[entry::TYPE], KIND_CODE);
    EXPECT_EQ(entry_at(4)[entry::TYPE], 0);
}

TEST_F(TapeMenu, EachFileOfATapeIsCountedInTheTally)
{
    const std::vector<Pair> pairs = small_pairs();
    // In each case the three counts add up to the three files of the tape: a kept name counts as
    // skipped, a damaged block as failed.
    const struct {
        const char *what;
        Bytes tape;
        bool code_on_disk;
        const char *keys;
        unsigned copied, skipped, failed;
    } cases[] = {
        {"all stored", tap_of_pairs(pairs), false, "", 3, 0, 0},
        {"a name kept", tap_of_pairs(pairs), true, "N", 2, 1, 0},
        {"a damaged block", damaged_tape(), false, " ", 2, 0, 1},
    };
    write_pc_file("OLD", "old");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        new_disk();
        if (c.code_on_disk) {
            EXPECT_EQ(run_import("OLD", "code\rX"), 0);
        }
        write_pc_file("GAME.TAP", c.tape);
        keys(c.keys);
        ffblk match;
        // Calls copy_pc_to_spec directly to get at the tally, so the test must look up the
        // directory match itself.
        ASSERT_EQ(pc_findfirst("GAME.TAP", &match), 0);
        CopyTally tally;
        EXPECT_EQ(copy_pc_to_spec(session(), match, &tally), 0);
        EXPECT_FALSE(con->keys_left());
        EXPECT_EQ(tally.copied, c.copied);
        EXPECT_EQ(tally.skipped, c.skipped);
        EXPECT_EQ(tally.failed, c.failed);
    }
}

} // namespace
