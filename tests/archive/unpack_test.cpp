// Unpacking: entries and chains made from records, stored and compressed
// blocks, replacing files, the free entry and free sectors chosen, and
// archives that are cut short, inconsistent or hostile.
#include <algorithm>
#include <cstdio>

#include "archive_fixture.h"

namespace {

class Unpack : public ArchiveTest {
protected:
    int unpack(const Bytes &archive, int function = 0)
    {
        write_pc_file("A.PAK", archive);
        vol().forget_cache();
        return unpack_file(session(), "A.PAK", function);
    }
    Bytes area(uint8_t fill)
    {
        Bytes a(46);
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = static_cast<uint8_t>(fill + i);
        return a;
    }
    void expect_entry(unsigned n, uint8_t type, const std::string &name, const Bytes &imgs, const Bytes &a)
    {
        const uint8_t *e = entry_at(n);
        EXPECT_EQ(e[entry::TYPE], type);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(e + 1), 10), (name + std::string(10, ' ')).substr(0, 10));
        EXPECT_EQ(entry_sectors(e), imgs.size() / 512);
        EXPECT_EQ(Bytes(e + 210, e + 256), a);
        expect_sound_chain(n);
        EXPECT_EQ(data_of(n), data_of_images(imgs)) << "entry " << n;
    }
    // BIG, an opentype file in entry `n`, on the data sectors from block
    // `first` to the last but 6.
    void put_big(unsigned n, int first)
    {
        std::vector<Sec> big;
        for (int b = first; b < 1554; ++b) {
            uint8_t t, s;
            DiskBuilder::track_sector_of(b, t, s);
            big.push_back({t, s});
        }
        put_file(*disk, n, KIND_OPENTYPE, "BIG", big);
    }
};

TEST_F(Unpack, StoredRecordBecomesAnEntryWithANewChain)
{
    Bytes imgs = images(3, 1);
    Bytes a = area(0x30);
    EXPECT_EQ(unpack(archive_of({record_of(record_header(0x44, "GAME", 3, a), {stored_block(imgs)})})), 0);
    expect_entry(1, 0x44, "GAME", imgs, a);
    const uint8_t *e = entry_at(1);
    EXPECT_EQ(e[entry::FIRST_TRACK], 4);
    EXPECT_EQ(e[entry::FIRST_SECTOR], 1);
    std::vector<Sec> chain = chain_of(1);
    EXPECT_EQ(chain[1].t, 4);
    EXPECT_EQ(chain[1].s, 2);
    EXPECT_EQ(chain[2].s, 3);
}

struct CompressedCase {
    const char *what;
    std::vector<uint8_t> controls;
    size_t junk;
    unsigned sectors;
    unsigned comp_info;
};
class UnpackCompressed : public Unpack, public ::testing::WithParamInterface<CompressedCase> {};

TEST_P(UnpackCompressed, BlockDecodesToTheSectorImages)
{
    const CompressedCase &c = GetParam();
    Bytes imgs = images(c.sectors, c.sectors + 100);
    EXPECT_EQ(unpack(archive_of({record_of(record_header(KIND_CODE, "PACKED", c.sectors),
                                           {compressed_block(imgs, c.controls, c.junk, c.comp_info)})})),
              0)
        << c.what;
    expect_entry(1, KIND_CODE, "PACKED", imgs, Bytes(46));
}
INSTANTIATE_TEST_SUITE_P(
    Groups, UnpackCompressed,
    ::testing::Values(CompressedCase{"groups of 128 from 0x00", {0x00}, 0, 2, 1},
                      CompressedCase{"groups of 128 from 0x80", {0x80}, 0, 3, 1},
                      CompressedCase{"groups of 5 from 0x05 and 0x85", {0x05, 0x85}, 0, 1, 1},
                      CompressedCase{"stop inside a group of 100", {100}, 88, 1, 1},
                      CompressedCase{"stop inside a group of 128", {0x00}, 100, 5, 0x8000},
                      CompressedCase{"31 sectors, the most a block holds", {0x00, 0x7F}, 0, 31, 0xFFFF}));

TEST_F(Unpack, StoredAndCompressedBlocksFollowOneAnotherInOneChain)
{
    Bytes a1 = images(32, 1), a2 = images(20, 2), a3 = images(1, 3);
    Bytes all = a1;
    all.insert(all.end(), a2.begin(), a2.end());
    all.insert(all.end(), a3.begin(), a3.end());
    // A compressed block in an archive marked as plain is decoded all the same.
    EXPECT_EQ(unpack(archive_of({record_of(record_header(KIND_OPENTYPE, "MIXED", 53),
                                           {stored_block(a1), compressed_block(a2, {0x00, 0x05}), stored_block(a3)})},
                                PLAIN)),
              0);
    expect_entry(1, KIND_OPENTYPE, "MIXED", all, Bytes(46));
}

TEST_F(Unpack, FilesGoToTheLowestFreeEntries)
{
    put_file(*disk, 1, KIND_CODE, "ONE", {{4, 1}});
    put_file(*disk, 2, KIND_CODE, "TWO", {{4, 2}});
    put_file(*disk, 3, 0, "ERASED", {{4, 3}});
    Bytes i1 = images(1, 1), i2 = images(2, 2);
    EXPECT_EQ(unpack(archive_of({record_of(record_header(KIND_CODE, "NEW1", 1), {stored_block(i1)}),
                                 record_of(record_header(KIND_CODE, "NEW2", 2), {stored_block(i2)})},
                                PLAIN, '!')),
              0);
    expect_entry(3, KIND_CODE, "NEW1", i1, Bytes(46));
    expect_entry(4, KIND_CODE, "NEW2", i2, Bytes(46));
    // The erased file's sector stays its own: new chains start after it.
    EXPECT_EQ(entry_at(3)[entry::FIRST_TRACK], 4);
    EXPECT_EQ(entry_at(3)[entry::FIRST_SECTOR], 4);
}

TEST_F(Unpack, ReplacedFileGivesUpItsEntryAndItsSectors)
{
    put_file(*disk, 1, KIND_CODE, "KEEP", {{4, 1}});
    put_file(*disk, 2, KIND_CODE, "GAME", {{4, 2}, {4, 3}});
    Bytes imgs = images(1, 5);
    keys("xy");
    EXPECT_EQ(unpack(archive_of({record_of(record_header(KIND_CODE, "game", 1), {stored_block(imgs)})})), 0);
    EXPECT_NE(output().find("\n'game      ' already exists. Overwrite (Y/N)?\n"), std::string::npos);
    expect_entry(2, KIND_CODE, "game", imgs, Bytes(46));
    // The old file's sectors stay taken until the new copy is complete, so
    // the copy takes the first sector after them.
    EXPECT_EQ(entry_at(2)[entry::FIRST_SECTOR], 4);
    EXPECT_FALSE(con->keys_left());
}

TEST_F(Unpack, ReplacementGoesToALowerFreeEntryAndTheOldOneStaysFree)
{
    put_file(*disk, 2, KIND_CODE, "GAME", {{4, 1}});
    keys("Y");
    EXPECT_EQ(unpack(archive_of({record_of(record_header(KIND_CODE, "GAME", 1), {stored_block(images(1, 5))})})), 0);
    EXPECT_EQ(entry_at(1)[entry::TYPE], KIND_CODE);
    EXPECT_EQ(entry_at(2)[entry::TYPE], 0);
    // The old file keeps its sector while the new copy is written, so the
    // copy takes the next one. Then the old sector is free again and the
    // old entry no longer claims it: the disk takes the next archive there.
    EXPECT_EQ(entry_at(1)[entry::FIRST_SECTOR], 2);
    uint8_t empty[MAP_BYTES] = {};
    EXPECT_EQ(std::memcmp(entry_at(2) + entry::MAP, empty, MAP_BYTES), 0);
    EXPECT_EQ(unpack(archive_of({record_of(record_header(KIND_CODE, "NEXT", 1), {stored_block(images(1, 6))})})), 0);
    EXPECT_EQ(output().find("corrupt"), std::string::npos);
    expect_sound_chain(2);
    EXPECT_EQ(entry_at(2)[entry::FIRST_SECTOR], 1);
}

// A replacement that fails after the question was answered Y: the old
// file is still there byte for byte, its entry and its sectors, since it
// is erased only once the new copy is completely written.
struct FailedReplacement {
    const char *what;
    unsigned count;  // the record's sector count
    unsigned images; // the sector images its blocks hold
    const char *message;
};
class UnpackFailedReplacement : public Unpack, public ::testing::WithParamInterface<FailedReplacement> {};

TEST_P(UnpackFailedReplacement, LeavesTheOldFileWhole)
{
    const FailedReplacement &c = GetParam();
    // Every data sector but 6 is taken: GAME's 4 and BIG's 1550.
    put_file(*disk, 1, KIND_CODE, "GAME", {{4, 1}, {4, 2}, {4, 3}, {4, 4}});
    put_big(2, 4);
    const Bytes directory = directory_tracks();
    const Bytes game = data_of(1);
    keys("y ");
    EXPECT_EQ(unpack(archive_of({record_of(record_header(KIND_CODE, "GAME", c.count), {stored_block(images(c.images, 3))})})),
              1)
        << c.what;
    EXPECT_NE(output().find("'GAME      ' already exists. Overwrite (Y/N)?"), std::string::npos);
    EXPECT_NE(output().find(c.message), std::string::npos) << c.what << "\n" << output();
    EXPECT_FALSE(con->keys_left());
    EXPECT_EQ(directory_tracks(), directory) << c.what;
    EXPECT_EQ(data_of(1), game) << c.what;
    expect_sound_chain(1);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, UnpackFailedReplacement,
    ::testing::Values(
        // The old file's 4 sectors would make room, but they stay taken.
        FailedReplacement{"disk too full for the new copy", 7, 7, "\nDisk is full.\nPress any key."},
        FailedReplacement{"more images than the count", 2, 3, "\nFile error!\nPress any key."},
        FailedReplacement{"fewer images than the count", 3, 2, "\nFile error!\nPress any key."}),
    [](const auto &test_param) { return std::to_string(test_param.index); });

TEST_F(Unpack, ReplacementThatFitsBesideTheOldFileReplacesIt)
{
    // The same disk with room for exactly the new copy: 6 free sectors.
    put_file(*disk, 1, KIND_CODE, "GAME", {{4, 1}, {4, 2}, {4, 3}, {4, 4}});
    put_big(2, 4);
    Bytes imgs = images(6, 3);
    keys("y");
    EXPECT_EQ(unpack(archive_of({record_of(record_header(KIND_CODE, "GAME", 6), {stored_block(imgs)})})), 0);
    expect_entry(1, KIND_CODE, "GAME", imgs, Bytes(46));
    EXPECT_EQ(entry_at(2)[entry::TYPE], KIND_OPENTYPE);
    // The old file's sectors are free now: a file of 4 sectors fits.
    EXPECT_EQ(unpack(archive_of({record_of(record_header(KIND_CODE, "FOUR", 4), {stored_block(images(4, 4))})})), 0);
    expect_entry(3, KIND_CODE, "FOUR", images(4, 4), Bytes(46));
    EXPECT_EQ(entry_at(3)[entry::FIRST_SECTOR], 1);
    EXPECT_FALSE(con->keys_left());
}

TEST_F(Unpack, DecliningToReplaceStopsTheArchive)
{
    put_file(*disk, 1, KIND_CODE, "GAME", {{4, 1}});
    Bytes before = directory_tracks();
    keys("n");
    EXPECT_EQ(unpack(archive_of({record_of(record_header(KIND_CODE, "GAME", 1), {stored_block(images(1, 5))}),
                                 record_of(record_header(KIND_CODE, "OTHER", 1), {stored_block(images(1, 6))})})),
              1);
    EXPECT_EQ(directory_tracks(), before);
    EXPECT_EQ(output().find("OTHER"), std::string::npos);
}

TEST_F(Unpack, SecondRecordOfTheSameNameAsksAboutTheFirst)
{
    Bytes i1 = images(1, 1), i2 = images(1, 2);
    keys("y");
    EXPECT_EQ(unpack(archive_of({record_of(record_header(KIND_CODE, "TWICE", 1), {stored_block(i1)}),
                                 record_of(record_header(KIND_CODE, "TWICE", 1), {stored_block(i2)})})),
              0);
    EXPECT_EQ(count_of("'TWICE     ' already exists."), 1u);
    expect_entry(1, KIND_CODE, "TWICE", i2, Bytes(46));
    EXPECT_EQ(entry_at(2)[entry::TYPE], 0);
}

TEST_F(Unpack, PatternInARecordNameAsksAboutEveryMatch)
{
    put_file(*disk, 1, KIND_CODE, "GAME1", {{4, 1}});
    put_file(*disk, 2, KIND_CODE, "OTHER", {{4, 2}});
    put_file(*disk, 3, KIND_CODE, "GAME2", {{4, 3}});
    keys("yy");
    EXPECT_EQ(unpack(archive_of({record_of(record_header(KIND_CODE, "GAME?", 1), {stored_block(images(1, 1))})})),
              0);
    // Asked from the last entry down.
    EXPECT_EQ(count_of("'GAME?     ' already exists."), 2u);
    EXPECT_EQ(entry_at(1)[entry::TYPE], KIND_CODE);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(entry_at(1) + 1), 5), "GAME?");
    EXPECT_EQ(entry_at(2)[entry::TYPE], KIND_CODE);
    EXPECT_EQ(entry_at(3)[entry::TYPE], 0);
}

TEST_F(Unpack, SnapshotOf265SectorsGetsItsCountAndWholeChain)
{
    Bytes imgs = images(265, 9);
    std::vector<Bytes> blocks;
    for (size_t i = 0; i < 265; i += 32)
        blocks.push_back(stored_block(Bytes(imgs.begin() + static_cast<long>(i * 512),
                                            imgs.begin() + static_cast<long>(std::min<size_t>(265, i + 32) * 512))));
    EXPECT_EQ(unpack(archive_of({record_of(record_header(KIND_SNAP128, "SNAP", 265), blocks)})), 0);
    EXPECT_EQ(entry_at(1)[entry::SECTORS_HI], 0x01);
    EXPECT_EQ(entry_at(1)[entry::SECTORS_LO], 0x09);
    expect_entry(1, KIND_SNAP128, "SNAP", imgs, Bytes(46));
}

TEST_F(Unpack, RecordWithoutSectorsGetsAnEmptyMap)
{
    EXPECT_EQ(unpack(archive_of({record_of(record_header(KIND_CODE, "NOTHING", 0), {})})), 0);
    const uint8_t *e = entry_at(1);
    EXPECT_EQ(e[entry::TYPE], KIND_CODE);
    EXPECT_EQ(entry_sectors(e), 0u);
    EXPECT_EQ(e[entry::FIRST_TRACK], 4);
    EXPECT_EQ(e[entry::FIRST_SECTOR], 1);
    uint8_t empty[MAP_BYTES] = {};
    EXPECT_EQ(std::memcmp(e + entry::MAP, empty, MAP_BYTES), 0);
}

TEST_F(Unpack, FileThatFillsTheDiskExactlyFitsAndOneMoreDoesNot)
{
    // All data sectors but 6 taken by one big file in entry 1.
    put_big(1, 0);
    Bytes seven = images(7, 7);
    Bytes before = directory_tracks();
    keys(" ");
    EXPECT_EQ(unpack(archive_of({record_of(record_header(KIND_CODE, "SEVEN", 7), {stored_block(seven)})})), 1);
    EXPECT_NE(output().find("\nDisk is full.\nPress any key."), std::string::npos);
    EXPECT_EQ(directory_tracks(), before);

    Bytes six = images(6, 6);
    EXPECT_EQ(unpack(archive_of({record_of(record_header(KIND_CODE, "SIX", 6), {stored_block(six)})})), 0);
    expect_entry(2, KIND_CODE, "SIX", six, Bytes(46));
    EXPECT_FALSE(con->keys_left());
}

TEST_F(Unpack, FilesInUseSharingASectorAreRefusedBeforeAnythingIsWritten)
{
    put_file(*disk, 1, KIND_CODE, "LIVE", {{4, 1}, {4, 2}});
    put_file(*disk, 5, 0, "ERASED", {{4, 3}});
    put_file(*disk, 9, KIND_BASIC, "ALSO", {{4, 2}});
    unsigned writes = disk->writes;
    keys(" ");
    EXPECT_EQ(unpack(archive_of({record_of(record_header(KIND_CODE, "NEW", 1), {stored_block(images(1, 1))})})), 1);
    EXPECT_NE(output().find("File information area is corrupt!\nPress any key."), std::string::npos);
    EXPECT_EQ(disk->writes, writes);
}

TEST_F(Unpack, ErasedFileWhoseSectorsWereReusedIsNoFault)
{
    // ERASED's sectors 4/1 and 4/2: 4/1 since taken by LIVE (as a copy
    // from the PC does), 4/2 still only its own and never reused.
    put_file(*disk, 1, 0, "ERASED", {{4, 1}, {4, 2}});
    put_file(*disk, 2, KIND_CODE, "LIVE", {{4, 1}});
    put_file(*disk, 3, 0, "ERASED2", {{4, 1}, {4, 3}});
    EXPECT_EQ(unpack(archive_of({record_of(record_header(KIND_CODE, "NEW", 1), {stored_block(images(1, 1))})})), 0);
    EXPECT_EQ(output().find("corrupt"), std::string::npos);
    // The new file takes the lowest free entry, the first erased one, and
    // the first sector no entry claims.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(entry_at(1) + 1), 3), "NEW");
    EXPECT_EQ(entry_at(1)[entry::FIRST_SECTOR], 4);
    expect_sound_chain(1);
}

TEST_F(Unpack, NoFreeEntryIsReported)
{
    for (unsigned n = 1; n <= 80; ++n)
        put_file(*disk, n, KIND_CODE, ("F" + std::to_string(n)).c_str(), {});
    keys(" ");
    EXPECT_EQ(unpack(archive_of({record_of(record_header(KIND_CODE, "NEW", 1), {stored_block(images(1, 1))})})), 1);
    EXPECT_NE(output().find("No free directory entries!\nPress any key."), std::string::npos);
}

TEST_F(Unpack, ProgressLinesOfBothCallers)
{
    Bytes arch = archive_of({record_of(record_header(KIND_CODE, "TWO", 2), {stored_block(images(2, 1))})});
    EXPECT_EQ(unpack(arch, 0), 0);
    EXPECT_EQ(output(), "\fScanning target disk.   0% complete.\b\b\b\b\b\b\b\b\b\b\b\b\b\b"
                        "  0\b\b\b  2\b\b\b  5\b\b\b  7\b\b\b 10\b\b\b 12\b\b\b 15\b\b\b 17\b\b\b 20\b\b\b 22\b\b\b"
                        " 25\b\b\b 27\b\b\b 30\b\b\b 32\b\b\b 35\b\b\b 37\b\b\b 40\b\b\b 42\b\b\b 45\b\b\b 47\b\b\b"
                        " 50\b\b\b 52\b\b\b 55\b\b\b 57\b\b\b 60\b\b\b 62\b\b\b 65\b\b\b 67\b\b\b 70\b\b\b 72\b\b\b"
                        " 75\b\b\b 77\b\b\b 80\b\b\b 82\b\b\b 85\b\b\b 87\b\b\b 90\b\b\b 92\b\b\b 95\b\b\b 97\b\b\b"
                        "\f"
                        "Unpacking 'TWO       ' from A.PAK :   0%\b\b\b\b  0\b\b\b 50\b\b\b100\n");
    keys("y");
    con->clear_output();
    EXPECT_EQ(unpack(arch, 1), 0);
    EXPECT_NE(output().find("Saving 'TWO       ' :   0%\b\b\b\b  0\b\b\b 50\b\b\b100\n"), std::string::npos);
}

// Archives the unpacker cannot take.

TEST_F(Unpack, ArchiveThatCannotBeOpenedIsReported)
{
    keys(" ");
    EXPECT_EQ(unpack_file(session(), "MISSING.PAK", 0), 1);
    EXPECT_EQ(output(), "\fCan't open 'C:\\\\MISSING.PAK': No such file or directory.\nPress any key.");
}

TEST_F(Unpack, FlagAboveOneOrAnEmptyFileIsRefusedAndTheNextArchiveFollows)
{
    for (const Bytes &arch : {Bytes{}, Bytes{2, 0}, Bytes{0x7E}}) {
        con->clear_output();
        keys(" ");
        EXPECT_EQ(unpack(arch), 0);
        EXPECT_EQ(output(), "\fUnable to handle 'C:\\\\A.PAK': not a packed archive.\nPress any key.");
    }
    EXPECT_EQ(disk->writes, 0u);
}

// An archive cut at `cut` bytes: the end-of-file report, result 1 and no
// entry written.
class UnpackCut : public Unpack, public ::testing::WithParamInterface<size_t> {};

TEST_P(UnpackCut, GivesTheEndOfFileReportAndNoEntry)
{
    Bytes good = record_of(record_header(KIND_CODE, "FIRST", 1), {stored_block(images(1, 1))});
    Bytes arch = archive_of({good, record_of(record_header(KIND_CODE, "SECOND", 33),
                                             {stored_block(images(32, 2)), compressed_block(images(1, 3), {0x00})})});
    size_t cut = GetParam() < 1000 ? GetParam() : good.size() + 2 + (GetParam() - 1000);
    ASSERT_LT(cut, arch.size());
    arch.resize(cut);
    keys(" ");
    EXPECT_EQ(unpack(arch), 1);
    EXPECT_NE(output().find("\nEnd of file.\nPress any key."), std::string::npos);
    EXPECT_FALSE(con->keys_left());
    // The first record, complete before the cut, is unpacked; nothing of
    // the second has an entry, and none of its sectors is written.
    if (cut > good.size() + 1) {
        EXPECT_EQ(entry_at(1)[entry::TYPE], KIND_CODE);
        EXPECT_EQ(entry_at(2)[entry::TYPE], 0);
        EXPECT_EQ(disk->writes, 2u);
    } else {
        EXPECT_EQ(disk->writes, 0u);
    }
}
// Cuts inside the first record (its type, name, count, area, block header,
// data and end mark), then, 1000 and more standing for offsets in the
// second record, inside that one: its header, its first block (32 stored
// sectors), its second (compressed) and its end mark.
INSTANTIATE_TEST_SUITE_P(Places, UnpackCut,
                         ::testing::Values(1, 5, 12, 13, 30, 60, 62, 64, 65, 300, 576, 577, 1000 + 0, 1000 + 11,
                                           1000 + 59, 1000 + 61, 1000 + 64, 1000 + 5000, 1000 + 16448,
                                           1000 + 16460, 1000 + 16600, 1000 + 16975, 1000 + 16976),
                         [](const auto &test_param) { return std::to_string(test_param.param); });

TEST_F(Unpack, ArchiveWithoutItsEndByteUnpacksItsRecordsThenReportsTheEnd)
{
    Bytes i1 = images(1, 1);
    keys(" ");
    EXPECT_EQ(unpack(archive_of({record_of(record_header(KIND_CODE, "ONLY", 1), {stored_block(i1)})}, PLAIN,
                                SEPARATOR, false)),
              1);
    expect_entry(1, KIND_CODE, "ONLY", i1, Bytes(46));
    EXPECT_NE(output().find("\b\b\b100\n\nEnd of file.\nPress any key."), std::string::npos);
}

struct CountCase {
    const char *what;
    unsigned count;
    unsigned images;
    const char *written; // the progress line up to the report: a figure per sector written
};
class UnpackCount : public Unpack, public ::testing::WithParamInterface<CountCase> {};

TEST_P(UnpackCount, MoreOrFewerImagesThanTheCountIsAFileError)
{
    put_file(*disk, 1, KIND_CODE, "KEEP", {{4, 1}});
    Bytes before = directory_tracks();
    keys(" ");
    EXPECT_EQ(unpack(archive_of({record_of(record_header(KIND_CODE, "WRONG", GetParam().count),
                                           {stored_block(images(GetParam().images, 1))})})),
              1);
    EXPECT_NE(output().find("\nFile error!\nPress any key."), std::string::npos);
    EXPECT_NE(output().find(std::string("from A.PAK :   0%\b") + GetParam().written + "\nFile error!"), std::string::npos)
        << GetParam().what;
    EXPECT_EQ(directory_tracks(), before);
    EXPECT_FALSE(con->keys_left());
}
INSTANTIATE_TEST_SUITE_P(Cases, UnpackCount,
                         ::testing::Values(CountCase{"more images", 2, 3, "\b\b\b  0\b\b\b 50"},
                                           CountCase{"fewer images", 4, 3, "\b\b\b  0\b\b\b 25\b\b\b 50"},
                                           CountCase{"images for a count of 0", 0, 1, ""}));

TEST_F(Unpack, ScanShowsEachSectorsFigureBeforeItIsRead)
{
    // Directory sector 3 (track 0) cannot be read: its figure stands
    // before the report, and nothing is written.
    disk->fail_sector(0, 0, 3, STATUS_BAD_SECTOR);
    keys(" ");
    EXPECT_EQ(unpack(archive_of({record_of(record_header(KIND_CODE, "ONE", 1), {stored_block(images(1, 1))})})), 1);
    EXPECT_EQ(output().rfind("\fScanning target disk.   0% complete.\b\b\b\b\b\b\b\b\b\b\b\b\b\b"
                             "  0\b\b\b  2\b\b\b  5\b\b\b\nTrack 0, sector 3 is corrupt.\nPress any key.",
                             0),
              0u)
        << output();
    EXPECT_EQ(disk->writes, 0u);
    EXPECT_FALSE(con->keys_left());
}

// Blocks that must not reach the buffer or the disk: each is the second
// block of its record, so that a reader streaming blocks one by one would
// already have written the first block's sectors.
struct HostileCase {
    const char *what;
    Bytes block;
    const char *message;
};

Bytes bad_trailer(unsigned hl, unsigned de, unsigned bc)
{
    Bytes data(600, 0x01);
    put16(&data[594], hl);
    put16(&data[596], de);
    put16(&data[598], bc);
    return compressed_data(data);
}
Bytes oversized_block(unsigned len, unsigned secs)
{
    Bytes b = block_header(len, 0, secs);
    b.insert(b.end(), len, 0x77);
    return b;
}

// A damaged or cut record is refused before the file it would replace is
// asked about, so the old file stays whole.
TEST_F(Unpack, DamagedRecordLeavesTheFileOfItsNameAlone)
{
    Bytes cut = archive_of({record_of(record_header(KIND_CODE, "GAME", 1), {stored_block(images(1, 5))})});
    cut.resize(cut.size() - 100);
    const Bytes archives[] = {
        archive_of({record_of(record_header(KIND_CODE, "GAME", 3),
                              {stored_block(images(2, 5)), oversized_block(16385, 32)})}),
        cut,
    };
    for (const Bytes &arch : archives) {
        new_disk();
        put_file(*disk, 1, KIND_CODE, "GAME", {{4, 1}, {4, 2}});
        const std::vector<uint8_t> before = disk->image();
        con->clear_output();
        keys(" ");
        EXPECT_EQ(unpack(arch), 1);
        EXPECT_EQ(output().find("Overwrite"), std::string::npos) << output();
        EXPECT_TRUE(disk->image() == before);
        EXPECT_EQ(disk->writes, 0u);
        EXPECT_FALSE(con->keys_left());
    }
}

class UnpackHostile : public Unpack, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(UnpackHostile, IsRefusedAndNothingOfItsRecordIsWritten)
{
    const HostileCase &c = GetParam();
    Bytes first = record_of(record_header(KIND_CODE, "FIRST", 1), {stored_block(images(1, 1))});
    Bytes arch = archive_of({first, record_of(record_header(KIND_CODE, "BAD", 3), {stored_block(images(2, 2)), c.block}),
                             record_of(record_header(KIND_CODE, "LAST", 1), {stored_block(images(1, 3))})});
    keys(" ");
    EXPECT_EQ(unpack(arch), 1) << c.what;
    EXPECT_NE(output().find(c.message), std::string::npos) << c.what << "\n" << output();
    EXPECT_FALSE(con->keys_left());
    // FIRST is complete (its sector and its directory sector); nothing
    // else was written.
    EXPECT_EQ(entry_at(1)[entry::TYPE], KIND_CODE);
    EXPECT_EQ(entry_at(2)[entry::TYPE], 0);
    EXPECT_EQ(disk->writes, 2u);
    EXPECT_EQ(output().find("LAST"), std::string::npos);
}
INSTANTIATE_TEST_SUITE_P(
    Blocks, UnpackHostile,
    ::testing::Values(
        HostileCase{"block_len of 16385", oversized_block(16385, 32), "\nBlock too large: 16385 bytes!\nPress any key."},
        HostileCase{"block_len of 65535", oversized_block(65535, 1), "\nBlock too large: 65535 bytes!\nPress any key."},
        HostileCase{"block_secs of 0", oversized_block(512, 0), "\nBlock sector count 0 out of range!\nPress any key."},
        HostileCase{"block_secs of 33", oversized_block(512, 33),
                    "\nBlock sector count 33 out of range!\nPress any key."},
        HostileCase{"block_secs of 255", oversized_block(16384, 255),
                    "\nBlock sector count 255 out of range!\nPress any key."},
        HostileCase{"destination end past the buffer", bad_trailer(593, 16384, 512),
                    "\nCompressed block is corrupt!\nPress any key."},
        HostileCase{"count below offset 0", bad_trailer(593, 511, 513), "\nCompressed block is corrupt!\nPress any key."},
        HostileCase{"source end in the trailer", bad_trailer(594, 511, 512),
                    "\nCompressed block is corrupt!\nPress any key."},
        HostileCase{"source end past the block", bad_trailer(5000, 511, 512),
                    "\nCompressed block is corrupt!\nPress any key."},
        HostileCase{"source running out", bad_trailer(593, 511, 512), "\nCompressed block is corrupt!\nPress any key."},
        HostileCase{"too short for a trailer", compressed_data(Bytes(5, 0)),
                    "\nCompressed block is corrupt!\nPress any key."}),
    [](const auto &test_param) { return std::to_string(test_param.index); });

TEST_F(Unpack, StoredBlockShorterThanItsSectorsTakesTheImagesFromTheBuffer)
{
    // block_len 10 but 2 sectors: the images come from the block buffer as
    // it stands, and nothing is read or written outside it.
    Bytes b = block_header(10, 0, 2);
    b.insert(b.end(), 10, 0x99);
    Bytes header_of_99s(46);
    std::fill(header_of_99s.begin() + 1, header_of_99s.begin() + 1 + header::SIZE, 0x99);
    EXPECT_EQ(unpack(archive_of({record_of(record_header(KIND_CODE, "SHORT", 2, header_of_99s), {b})})), 0);
    Bytes data = data_of(1);
    ASSERT_EQ(data.size(), 1020u);
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 10), Bytes(10, 0x99));
}

TEST_F(Unpack, DiskWriteErrorStopsTheUnpacking)
{
    disk->write_protected = true;
    keys("n");
    EXPECT_EQ(unpack(archive_of({record_of(record_header(KIND_CODE, "ONE", 1), {stored_block(images(1, 1))})})), 1);
    EXPECT_NE(output().find("Disk is write-protected. Try again (Y/N)?"), std::string::npos);
    EXPECT_EQ(entry_at(1)[entry::TYPE], 0);
}

} // namespace
