// The import of one PC file: code and opentype files in raw, text and
// Astrum form, the details dialog, the target scan with its name clashes,
// the entry written, get_number, and every way the import gives up.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "import_support.h"
#include "console/console.h"
#include "support/snapshot_fixture.h"

namespace {

class PcImport : public Import {
protected:
    // An entry in use holding these sectors (the first is its start), each
    // filled with `fill` and linked to the next.
    void put_entry(unsigned n, uint8_t type, const char *name, const std::vector<std::pair<int, int>> &sectors,
                   uint8_t fill = 0x55)
    {
        uint8_t *e = entry_at(n);
        e[entry::TYPE] = type;
        std::memset(e + entry::NAME, ' ', entry::NAME_LEN);
        std::memcpy(e + entry::NAME, name, std::strlen(name));
        set_entry_sectors(e, static_cast<unsigned>(sectors.size()));
        e[entry::FIRST_TRACK] = static_cast<uint8_t>(sectors[0].first);
        e[entry::FIRST_SECTOR] = static_cast<uint8_t>(sectors[0].second);
        for (size_t i = 0; i < sectors.size(); ++i) {
            set_sec(vol().geo, e + entry::MAP, static_cast<uint8_t>(sectors[i].first), static_cast<uint8_t>(sectors[i].second), 1);
            uint8_t *d = disk->sector_data(sectors[i].first, sectors[i].second);
            std::memset(d, fill, SECTOR_DATA);
            d[LINK_TRACK] = i + 1 < sectors.size() ? static_cast<uint8_t>(sectors[i + 1].first) : 0;
            d[LINK_SECTOR] = i + 1 < sectors.size() ? static_cast<uint8_t>(sectors[i + 1].second) : 0;
        }
    }
    // The bytes of the directory (4 tracks) as they stand.
    std::vector<uint8_t> directory()
    {
        std::vector<uint8_t> d;
        for (int t = 0; t < 4; ++t)
            for (int s = 1; s <= 10; ++s)
                d.insert(d.end(), disk->sector_data(t, s), disk->sector_data(t, s) + 512);
        return d;
    }
};

TEST_F(PcImport, CodeFileMarkedCodeIsCopiedUnchanged)
{
    write_pc_file("AB.BIN", "AB\r\n");
    EXPECT_EQ(run_import("AB.BIN", "AB\r" "11" "2" "X" "32768\r"), 0);
    EXPECT_FALSE(con->keys_left());
    const uint8_t *e = entry_at(1);
    EXPECT_EQ(e[entry::TYPE], KIND_CODE);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(e + entry::NAME), 10), "AB        ");
    EXPECT_EQ(entry_sectors(e), 1u);
    EXPECT_EQ(e[entry::FIRST_TRACK], 4);
    EXPECT_EQ(e[entry::FIRST_SECTOR], 1);
    EXPECT_EQ(e[entry::MAP], 1);
    EXPECT_EQ(std::vector<uint8_t>(e + entry::HEADER, e + entry::HEADER + 9), hex("03 04 00 00 80 00 00 00 00"));
    EXPECT_EQ(file_data(1), join({hex("03 04 00 00 80 00 00 00 00 41 42 0D 0A"), std::vector<uint8_t>(497, 0)}));
    EXPECT_EQ(disk->sector_data(4, 1)[LINK_TRACK], 0);
    EXPECT_EQ(disk->sector_data(4, 1)[LINK_SECTOR], 0);
}

TEST_F(PcImport, TextLineEndsBecomeCarriageReturns)
{
    write_pc_file("AB.TXT", "AB\r\n");
    EXPECT_EQ(run_import("AB.TXT", "AB\r" "11X" "#8000\r"), 0);
    EXPECT_EQ(file_data(1, 12), hex("03 03 00 00 80 00 00 00 00 41 42 0D"));
    EXPECT_EQ(get16(entry_at(1) + entry::LENGTH), 3);

    // Opentype: no header, the length in bytes 212-213 and 210-211.
    new_disk();
    std::memset(entry_at(1) + entry::AREA, 0xAA, entry::AREA_LEN); // left by an erased file
    EXPECT_EQ(run_import("AB.TXT", "AB\rX"), 0);
    const uint8_t *e = entry_at(1);
    EXPECT_EQ(e[entry::TYPE], KIND_OPENTYPE);
    EXPECT_EQ(opentype_length(e), 3u);
    EXPECT_EQ(std::vector<uint8_t>(e + entry::START, e + entry::START + 6), std::vector<uint8_t>(6, 0));
    EXPECT_EQ(e[entry::REGISTERS], 0xAA); // bytes 220 on are not written
    EXPECT_EQ(file_data(1, 4), hex("41 42 0D 00"));
}

TEST_F(PcImport, EmptySourceGivesOneSectorOfZeros)
{
    write_pc_file("EMPTY", "");
    EXPECT_EQ(run_import("EMPTY", "E\rX"), 0);
    EXPECT_EQ(entry_sectors(entry_at(1)), 1u);
    EXPECT_EQ(opentype_length(entry_at(1)), 0u);
    const uint8_t *d = disk->sector_data(4, 1);
    EXPECT_EQ(std::vector<uint8_t>(d, d + 512), std::vector<uint8_t>(512, 0));
}

TEST_F(PcImport, LargeSourceStaysOpentype)
{
    std::vector<uint8_t> big(70000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i * 7);
    write_pc_file("BIG.DAT", big);
    EXPECT_EQ(run_import("BIG.DAT", "BIG\r" "1" "X"), 0);
    EXPECT_NE(output().find("1) File is Opentype."), std::string::npos);
    EXPECT_EQ(output().find("1) File is Basic ."), std::string::npos);
    const uint8_t *e = entry_at(1);
    EXPECT_EQ(e[entry::TYPE], KIND_OPENTYPE);
    EXPECT_EQ(std::vector<uint8_t>(e + entry::AREA, e + entry::AREA + 4), hex("01 00 70 11"));
    EXPECT_EQ(entry_sectors(e), 138u);
    EXPECT_EQ(file_data(1, 70000), big);
}

TEST_F(PcImport, AstrumTextFoldsTabsAndSpaces)
{
    write_pc_file("LOOP.ASM", "LOOP\tLD\tA,(HL)\t;x\r\n\r\n\t\tRET\r\n");
    EXPECT_EQ(run_import("LOOP.ASM", "LOOP\r" "11" "3" "X"), 0);
    EXPECT_FALSE(con->keys_left()); // Astrum code asks for no start
    std::vector<uint8_t> text = bytes_of("LOOP LD A,(HL)\t;x\r \r  RET\r\r");
    const uint8_t *e = entry_at(1);
    EXPECT_EQ(std::vector<uint8_t>(e + entry::HEADER, e + entry::HEADER + 9),
              join({hex("03"), {static_cast<uint8_t>(text.size()), 0}, hex("B8 88 00 00 00 00")}));
    EXPECT_EQ(file_data(1, 9 + static_cast<long>(text.size())),
              join({std::vector<uint8_t>(e + entry::HEADER, e + entry::HEADER + 9), text}));

    // Ending without a line end, the data still end in two carriage returns.
    new_disk();
    write_pc_file("END.ASM", "  NOP");
    EXPECT_EQ(run_import("END.ASM", "END\r" "3X"), 0);
    EXPECT_EQ(file_data(1, 6), bytes_of(" NOP\r\r"));
    EXPECT_EQ(opentype_length(entry_at(1)), 6u);
}

TEST_F(PcImport, DetailsDialog)
{
    write_pc_file("PROG.TXT", "10 CLS\n");
    keys("PROG\r");
    // Opentype at first: no auto-run line.
    keys("2");
    keys("1");  // BASIC: always text, no Astrum line
    keys("3");  // ignored for BASIC
    keys("A");  // auto-run on
    keys("q\x1b[A"); // other keys are ignored
    keys("X" "100\r" "N");
    ffblk match;
    ASSERT_EQ(pc_findfirst("PROG.TXT", &match), 0);
    EXPECT_EQ(copy_pc_to_spec(session(), match), 0);
    const std::string &out = output();
    EXPECT_NE(out.find("Select details for 'PROG      '.\n\n1) File is Opentype.\n2) File is text.\n"
                       "3) File is not Astrum file.\nS) Skip this file.\nX) Continue.\n"),
              std::string::npos);
    EXPECT_NE(out.find("1) File is Opentype.\n2) File is code.\n3) File is not Astrum file.\n"
                       "S) Skip this file.\nX) Continue.\n"),
              std::string::npos);
    EXPECT_NE(out.find("1) File is Basic .\n2) File is text.\nA) File is not auto-run.\n"
                       "S) Skip this file.\nX) Continue.\n"),
              std::string::npos);
    EXPECT_NE(out.find("1) File is Basic .\n2) File is text.\nA) File is auto-run.\nS) Skip this file.\n"
                       "X) Continue.\n"),
              std::string::npos);
    EXPECT_NE(out.find("\n\nEnter auto-run value : 100"), std::string::npos);
    EXPECT_NE(out.find("\nCase sensitive for BASIC commands (Y/N)?\n"), std::string::npos);
    EXPECT_NE(out.find("Copying 'C:\\\\PROG.TXT' to 'PROG      ' :   0% complete\b\b\b\b\b\b\b\b\b\b"),
              std::string::npos);
    const uint8_t *e = entry_at(1);
    EXPECT_EQ(e[entry::TYPE], KIND_BASIC);
    EXPECT_EQ(get16(e + entry::AUTO_RUN), 100);
    EXPECT_EQ(program(1), hex("00 0A 02 00 FB 0D"));
}

TEST_F(PcImport, CodeWithAutoRunAndAstrumWithout)
{
    write_pc_file("C.BIN", "x");
    // Code marked code, auto-run on: start, then the auto-run value.
    EXPECT_EQ(run_import("C.BIN", "C\r" "11" "2" "A" "X" "#FFFF\r" "1234\r"), 0);
    const uint8_t *e = entry_at(1);
    EXPECT_EQ(std::vector<uint8_t>(e + entry::HEADER, e + entry::HEADER + 9), hex("03 01 00 FF FF 00 00 D2 04"));
    // Astrum turns the auto-run off, whatever the dialog said.
    new_disk();
    con->clear_output();
    EXPECT_EQ(run_import("C.BIN", "C\r" "11" "A" "3" "X"), 0);
    EXPECT_NE(output().find("A) File is not auto-run."), std::string::npos);
    EXPECT_EQ(std::vector<uint8_t>(entry_at(1) + entry::HEADER, entry_at(1) + entry::HEADER + 9),
              hex("03 03 00 B8 88 00 00 00 00"));
}

TEST_F(PcImport, GetNumber)
{
    struct Case {
        const char *typed;
        uint16_t value;
        const char *echo;
    } cases[] = {
        {"#FF\r", 255, "#FF"},
        {"#ff\r", 255, "#FF"},
        {"655365\r", 65535, "65535"}, // the 6 after 6553 would pass 65535
        {"65536\r", 6553, "6553"},
        {"#\b5\r", 5, "#\b \b5"},      // back to decimal
        {"#\bA5\r", 5, "#\b \b5"},     // A is no decimal digit
        {"\r", 0, ""},
        {"\b12\b3\r", 13, "12\b \b3"}, // backspace on nothing is ignored
        {"1#2x\r", 12, "12"},
    };
    for (const Case &c : cases) {
        con->clear_output();
        keys(c.typed);
        EXPECT_EQ(get_number(), c.value) << c.typed;
        EXPECT_EQ(output(), c.echo) << c.typed;
    }
}

TEST_F(PcImport, NewFileTakesTheLowestFreeEntryAndSector)
{
    put_entry(1, KIND_CODE, "ONE", {{4, 1}});
    put_entry(3, KIND_CODE, "THREE", {{4, 2}, {4, 4}});
    // An erased entry's map does not count: its sector can be reused.
    put_entry(4, KIND_CODE, "ERASED", {{4, 3}});
    entry_at(4)[entry::TYPE] = 0;
    write_pc_file("NEW", std::string(600, 'n'));
    EXPECT_EQ(run_import("NEW", "NEW\r2X"), 0);
    const uint8_t *e = entry_at(2);
    EXPECT_EQ(e[entry::TYPE], KIND_OPENTYPE);
    EXPECT_EQ(e[entry::FIRST_TRACK], 4);
    EXPECT_EQ(e[entry::FIRST_SECTOR], 3);
    EXPECT_EQ(disk->sector_data(4, 3)[LINK_TRACK], 4);
    EXPECT_EQ(disk->sector_data(4, 3)[LINK_SECTOR], 5);
    EXPECT_EQ(entry_sectors(e), 2u);
    EXPECT_EQ(e[entry::MAP], 0x14); // sectors 3 and 5 of track 4
    EXPECT_EQ(file_data(2, 600), bytes_of(std::string(600, 'n')));
    EXPECT_EQ(disk->sector_data(4, 4)[0], 0x55); // THREE untouched
}

TEST_F(PcImport, NameClashes)
{
    put_entry(5, KIND_CODE, "SAME", {{4, 1}});
    put_entry(9, KIND_CODE, "same", {{4, 2}});
    write_pc_file("SAME", "s");
    // The higher entry is asked about first; N stops, and nothing is
    // replaced: the file agreed to is kept too.
    EXPECT_EQ(run_import("SAME", "SAME\r" "Y" "N"), 0);
    EXPECT_EQ(entry_at(9)[entry::TYPE], KIND_CODE);
    EXPECT_EQ(entry_at(5)[entry::TYPE], KIND_CODE);
    EXPECT_EQ(entry_at(1)[entry::TYPE], 0);
    EXPECT_NE(output().find("File already exists. Overwrite (Y/N)?"), std::string::npos);

    // Overwriting: the old files' sectors stay taken while the new one is
    // written, and the old entries go once it is.
    con->clear_output();
    EXPECT_EQ(run_import("SAME", "SAME\r" "y" "y" "X"), 0);
    EXPECT_EQ(entry_at(5)[entry::TYPE], 0);
    EXPECT_EQ(entry_at(9)[entry::TYPE], 0);
    EXPECT_EQ(entry_at(1)[entry::TYPE], KIND_OPENTYPE);
    EXPECT_EQ(entry_at(1)[entry::FIRST_SECTOR], 3);
    EXPECT_EQ(disk->sector_data(4, 3)[0], 's');
    EXPECT_EQ(disk->sector_data(4, 1)[0], 0x55);
}

TEST_F(PcImport, NameFromThePcNameWhenNoneIsTyped)
{
    write_pc_file("game.bin", "t");
    EXPECT_EQ(run_import("game.bin", "\rX"), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(entry_at(1) + entry::NAME), 10), "game.bin  ");
    write_pc_file("averylongname.txt", "t");
    EXPECT_EQ(run_import("averylongname.txt", "\rX"), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(entry_at(2) + entry::NAME), 10), "averylongn");
}

TEST_F(PcImport, SnapshotNamesGoToTheSnapshotImport)
{
    for (const char *name : {"GAME.Z80", "game.z80", "Shot.Sna"}) {
        new_disk();
        con->clear_output();
        write_pc_file(name, std::string(30, '\0'));
        run_import(name, std::string("G\r") + "    ");
        EXPECT_EQ(output().find("Select details"), std::string::npos) << name;
        EXPECT_EQ(entry_at(1)[entry::TYPE], 0) << name;
        std::remove(pc_path(name).c_str());
    }
    // A name that only ends in the letters is an ordinary file.
    new_disk();
    write_pc_file("Z80", "z");
    EXPECT_EQ(run_import("Z80", "Z\rX"), 0);
    EXPECT_EQ(entry_at(1)[entry::TYPE], KIND_OPENTYPE);
}

TEST_F(PcImport, SourceThatCannotBeOpened)
{
    ffblk missing;
    std::strcpy(missing.ff_name, "NOSUCH");
    missing.ff_fsize = 1;
    keys(" ");
    EXPECT_EQ(copy_pc_to_spec(session(), missing), 0);
    EXPECT_NE(output().find("Can't open 'C:\\\\NOSUCH' to read: No such file or directory.\nPress any key."),
              std::string::npos);
    EXPECT_FALSE(con->keys_left());
}

TEST_F(PcImport, SourceShorterThanItsSize)
{
    write_pc_file("SHORT", "abc");
    for (const std::string &k : {std::string("S\rX"), "S\r1" + basic_keys(false)}) {
        new_disk();
        con->clear_output();
        keys(k + " ");
        ffblk match;
        ASSERT_EQ(pc_findfirst("SHORT", &match), 0);
        match.ff_fsize = 10;
        EXPECT_EQ(copy_pc_to_spec(session(), match), 0);
        EXPECT_NE(output().find("7 unacounted bytes in source file!\nPress any key."), std::string::npos);
        EXPECT_EQ(entry_at(1)[entry::TYPE], 0);
    }
}

TEST_F(PcImport, DataAbove65535BytesIsNoBasicOrCodeFile)
{
    // A short text that tokenises into more than 65535 bytes.
    std::string body = "PRINT 1";
    for (int i = 0; i < 60; ++i)
        body += ",1";
    std::string text;
    for (int n = 1; text.size() < 60000; ++n)
        text += std::to_string(n) + " " + body + "\n";
    write_pc_file("LONG.BAS", text);
    EXPECT_EQ(run_import("LONG.BAS", "LONG\r" + basic_keys(false) + " "), 0);
    EXPECT_NE(output().find("'LONG      ' is bigger than 65535 bytes. Try copying it as opentype.\nPress any key."),
              std::string::npos);
    EXPECT_EQ(entry_at(1)[entry::TYPE], 0);

    // Astrum text gives an empty line a space: 40000 line feeds make more.
    new_disk();
    con->clear_output();
    write_pc_file("LF.ASM", std::string(40000, '\n'));
    EXPECT_EQ(run_import("LF.ASM", "LF\r" "113X "), 0);
    EXPECT_NE(output().find("is bigger than 65535 bytes"), std::string::npos);
    EXPECT_EQ(entry_at(1)[entry::TYPE], 0);
}

TEST_F(PcImport, FullDirectoryAndCorruptDirectoryStopTheCommand)
{
    write_pc_file("F", "f");
    for (unsigned n = 1; n <= 80; ++n)
        put_entry(n, KIND_CODE, ("F" + std::to_string(n)).c_str(),
                  {{4 + static_cast<int>(n - 1) / 10, static_cast<int>(n - 1) % 10 + 1}});
    std::vector<uint8_t> before = directory();
    EXPECT_EQ(run_import("F", "NEW\r "), -1);
    EXPECT_NE(output().find("\nFile information area is full.\nPress any key"), std::string::npos);
    EXPECT_EQ(directory(), before);

    new_disk();
    con->clear_output();
    put_entry(2, KIND_CODE, "A", {{4, 1}});
    put_entry(7, KIND_CODE, "B", {{5, 1}, {4, 1}});
    before = directory();
    EXPECT_EQ(run_import("F", "NEW\r "), -1);
    EXPECT_NE(output().find("\nFile information area is corrupt!\nPress any key."), std::string::npos);
    EXPECT_EQ(directory(), before);
}

TEST_F(PcImport, FullDiskStopsTheCommandAndLeavesNoEntry)
{
    // Every data sector but one is taken.
    uint8_t *e = entry_at(1);
    put_entry(1, KIND_OPENTYPE, "ALL", {{4, 1}});
    std::memset(e + entry::MAP, 0xFF, MAP_BYTES);
    e[entry::MAP + 10] = 0xFE; // track 12, sector 1 is free
    write_pc_file("ONE", std::string(510, 'o'));
    write_pc_file("TWO", std::string(511, 't'));
    // 510 bytes fill the free sector exactly.
    EXPECT_EQ(run_import("ONE", "ONE\r2X"), 0);
    EXPECT_EQ(entry_at(2)[entry::TYPE], KIND_OPENTYPE);
    EXPECT_EQ(entry_at(2)[entry::FIRST_TRACK], 12);
    // No sector at all.
    EXPECT_EQ(run_import("TWO", "TWO\r2X "), -1);
    EXPECT_NE(output().find("\nDisk is full.\nPress any key."), std::string::npos);
    EXPECT_EQ(entry_at(3)[entry::TYPE], 0);
    // Full halfway: the second sector cannot be had.
    entry_at(2)[entry::TYPE] = 0;
    std::vector<uint8_t> before = directory();
    EXPECT_EQ(run_import("TWO", "TWO\r2X "), -1);
    EXPECT_EQ(directory(), before);
}

// A replacement that fails leaves the old file as it was: its entry and
// its sectors, which stay taken until the new file is complete.
TEST_F(PcImport, FailedReplacementKeepsTheOldFile)
{
    put_entry(1, KIND_CODE, "OLD", {{4, 1}, {4, 2}}, 0x77);
    // Every other data sector but track 12, sectors 1 and 2 is taken.
    put_entry(2, KIND_OPENTYPE, "ALL", {{4, 3}});
    uint8_t *all = entry_at(2);
    std::memset(all + entry::MAP, 0xFF, MAP_BYTES);
    all[entry::MAP] = 0xFC;      // track 4, sectors 1 and 2 are OLD's
    all[entry::MAP + 10] = 0xFC; // track 12, sectors 1 and 2 are free
    const std::vector<uint8_t> image = disk->image();
    // Five sectors' worth: more than the free sectors and OLD's together.
    write_pc_file("OLD", std::string(2400, 'n'));
    EXPECT_EQ(run_import("OLD", "OLD\r" "Y" "X "), -1);
    EXPECT_NE(output().find("\nDisk is full.\nPress any key."), std::string::npos);
    EXPECT_FALSE(con->keys_left());
    // The first free sector was written; everything else is as it was.
    std::vector<uint8_t> after = disk->image();
    const auto written = after.begin() + static_cast<long>(disk->offset(0, 12, 1));
    EXPECT_EQ(std::vector<uint8_t>(written, written + 510), bytes_of(std::string(510, 'n')));
    std::copy_n(image.begin() + (written - after.begin()), 512, written);
    EXPECT_TRUE(after == image);
}

// A replacement that succeeds leaves the directory as a replacement always
// has: the new file in the old one's entry when that is the lowest free.
TEST_F(PcImport, ReplacementTakesTheOldEntry)
{
    put_entry(1, KIND_CODE, "OLD", {{4, 1}}, 0x77);
    put_entry(2, KIND_CODE, "OTHER", {{4, 2}});
    std::vector<uint8_t> other(entry_at(2), entry_at(2) + entry::SIZE);
    write_pc_file("OLD", "new");
    EXPECT_EQ(run_import("OLD", "OLD\r" "Y" "X"), 0);
    const uint8_t *e = entry_at(1);
    EXPECT_EQ(e[entry::TYPE], KIND_OPENTYPE);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(e + entry::NAME), 10), "OLD       ");
    EXPECT_EQ(e[entry::FIRST_TRACK], 4);
    EXPECT_EQ(e[entry::FIRST_SECTOR], 3);
    EXPECT_EQ(file_data(1, 3), bytes_of("new"));
    EXPECT_EQ(std::vector<uint8_t>(entry_at(2), entry_at(2) + entry::SIZE), other);
    EXPECT_EQ(entry_at(3)[entry::TYPE], 0);
    EXPECT_EQ(disk->sector_data(4, 1)[0], 0x77);
}

// A snapshot that replaces a file goes into a free entry, and the old file
// is erased only once the snapshot is complete; a refused one keeps it.
TEST_F(PcImport, SnapshotReplacingAFile)
{
    const std::vector<uint8_t> z80 = z80_v1(sample_machine(false, 1), true);
    struct {
        const char *what;
        std::vector<uint8_t> file;
        const char *keys;
        bool stored;
    } cases[] = {
        {"complete", z80, "GAME\r" "Y", true},
        {"cut short", cut(z80, 100), "GAME\r" "Y" " ", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        new_disk();
        put_entry(1, KIND_CODE, "GAME", {{4, 1}}, 0x77);
        const std::vector<uint8_t> old(entry_at(1), entry_at(1) + entry::SIZE);
        write_pc_file("GAME.Z80", c.file);
        EXPECT_EQ(run_import("GAME.Z80", c.keys), 0);
        EXPECT_FALSE(con->keys_left());
        EXPECT_EQ(disk->sector_data(4, 1)[0], 0x77);
        if (c.stored) {
            EXPECT_EQ(entry_at(1)[entry::TYPE], 0);
            EXPECT_EQ(entry_at(2)[entry::TYPE], KIND_SNAP48);
            EXPECT_EQ(std::string(reinterpret_cast<const char *>(entry_at(2) + entry::NAME), 10), "GAME      ");
        } else {
            EXPECT_EQ(std::vector<uint8_t>(entry_at(1), entry_at(1) + entry::SIZE), old);
            EXPECT_EQ(entry_at(2)[entry::TYPE], 0);
        }
    }
}

// A BASIC text the tokeniser refuses writes no sector, wherever the fault
// is: the sectors of an erased file stay as they were for an undelete.
TEST_F(PcImport, RefusedTextWritesNoSector)
{
    put_entry(1, KIND_CODE, "ERASED", {{4, 1}, {4, 2}, {4, 3}}, 0x77);
    entry_at(1)[entry::TYPE] = 0;
    std::string program;
    for (int n = 1; n <= 300; ++n)
        program += std::to_string(n) + " PRINT \"line\";" + std::to_string(n) + "\n";
    const std::string faults[] = {
        "10000 CLS\n", "400 PRINT \"a\n", "400 PRINT .\n", "400 PRINT 2E38\n",
        "400 PRINT 1" + std::string(99, '0') + "\n", "400 REM" + std::string(1021, 'x') + "\n",
    };
    const std::vector<uint8_t> image = disk->image();
    for (const std::string &fault : faults) {
        SCOPED_TRACE(fault.substr(0, 20));
        write_pc_file("PROG.BAS", program + fault + "500 CLS\n");
        EXPECT_EQ(run_import("PROG.BAS", "PROG\r" + basic_keys(false) + " "), 0);
        EXPECT_FALSE(con->keys_left());
        EXPECT_TRUE(disk->image() == image);
    }
}

TEST_F(PcImport, DiskErrorsStopTheCommand)
{
    write_pc_file("D", "d");
    // A directory sector that cannot be read.
    disk->fail_sector(0, 2, 5, STATUS_BAD_SECTOR);
    EXPECT_EQ(run_import("D", "D\r "), -1);
    EXPECT_NE(output().find("Track 2, sector 5 is corrupt."), std::string::npos);
    EXPECT_EQ(entry_at(1)[entry::TYPE], 0);

    // A write-protected disk: the data sector is refused, no entry.
    new_disk();
    disk->write_protected = true;
    EXPECT_EQ(run_import("D", "D\rX" "N"), -1);
    EXPECT_EQ(entry_at(1)[entry::TYPE], 0);
    EXPECT_FALSE(con->keys_left());
}

TEST_F(PcImport, HostileTextsNeverCrashAndLeaveOtherFilesAlone)
{
    put_entry(1, KIND_CODE, "KEEP", {{4, 1}, {4, 2}}, 0x77);
    std::vector<uint8_t> keep1(disk->sector_data(4, 1), disk->sector_data(4, 1) + 512);
    std::vector<uint8_t> keep2(disk->sector_data(4, 2), disk->sector_data(4, 2) + 512);
    std::mt19937 random(5);
    const std::string alphabet = "0123456789.E e+-\"^AFaf:,()REMrem\n\r\xCE\xEA DEFFN GOTO PRINT ";
    int stored = 0, refused = 0;
    for (int round = 0; round < 300; ++round) {
        std::string text;
        size_t length = random() % 3000;
        for (size_t i = 0; i < length; ++i)
            text += round % 3 == 0 ? static_cast<char>(random()) : alphabet[random() % alphabet.size()];
        write_pc_file("H.BAS", text);
        con = std::make_unique<HeadlessConsole>("H\r" + basic_keys(round % 2) + " ");
        set_console(con.get());
        ffblk match;
        ASSERT_EQ(pc_findfirst("H.BAS", &match), 0);
        ASSERT_EQ(copy_pc_to_spec(session(), match), 0) << round;
        uint8_t *e = entry_at(2);
        if (e[entry::TYPE]) {
            ++stored;
            // The lengths agree with the lines on the disk.
            std::vector<uint8_t> lines = program(2);
            size_t at = 0;
            while (at + 4 <= lines.size())
                at += 4 + (lines[at + 2] | lines[at + 3] << 8);
            EXPECT_EQ(at, lines.size()) << round;
            e[entry::TYPE] = 0;
        } else {
            ++refused;
            EXPECT_FALSE(con->keys_left()) << round; // a message took the key
        }
        EXPECT_EQ(std::vector<uint8_t>(disk->sector_data(4, 1), disk->sector_data(4, 1) + 512), keep1);
        EXPECT_EQ(std::vector<uint8_t>(disk->sector_data(4, 2), disk->sector_data(4, 2) + 512), keep2);
        EXPECT_EQ(entry_at(1)[entry::TYPE], KIND_CODE);
    }
    EXPECT_GT(stored, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(PcImport, BinaryFileAsBasicIsRefused)
{
    std::vector<uint8_t> binary(20000);
    std::mt19937 random(1);
    for (auto &b : binary)
        b = static_cast<uint8_t>(random());
    write_pc_file("GAME.BIN", binary);
    EXPECT_EQ(run_import("GAME.BIN", "G\r1" + basic_keys(false) + " "), 0);
    EXPECT_NE(output().find("Press any key."), std::string::npos);
    EXPECT_EQ(entry_at(1)[entry::TYPE], 0);
    EXPECT_FALSE(con->keys_left());
}

} // namespace
