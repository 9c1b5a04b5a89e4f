// Packing: the archive's bytes for one and two files, blocks of 32, files
// without sectors, corrupt chains, the progress line, failures to open or
// write the PC file, and menu item 5 with its name, directory and
// overwrite question.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "archive_fixture.h"
#include "platform/pcdrive.h"

namespace {

// Checks the packer at two levels. The earlier tests call pack_file() through pack_entries() and
// compare the PC file with expected_record(), which builds the same bytes straight from the disk
// in memory, or look at the return code and messages. The later ones queue keys and run pack(),
// which adds the selection, the name prompt, the overwrite question and the closing count. A
// return of 0 is success, -1 a chain that ends too early, and 1 the other failures tested here. A
// test that meets an error prompt must queue a key for it.
class Pack : public ArchiveTest {
protected:
    // Packs the entries in the order given, without the menu. The tests change the disk in memory
    // directly, so the volume's cache is dropped before pack_file() runs.
    int pack_entries(const std::string &name, std::vector<unsigned> entries, uint8_t function = 0)
    {
        std::vector<file_info> list;
        for (unsigned n : entries)
            list.push_back(info_of(*disk, n));
        vol().forget_cache();
        return pack_file(session(), name.c_str(), list.data(), 0, static_cast<int>(list.size()), function, true);
    }
    // The bytes a record of entry n must have: entry bytes 0-12 and
    // 210-255, then its sectors as they lie on the disk in blocks of 32.
    Bytes expected_record(unsigned n)
    {
        const uint8_t *e = entry_at(n);
        // The two parts of the entry make 13 + 46 = 59 bytes, so after the archive's one leading
        // byte the first block starts at offset 60.
        Bytes r(e, e + 13);
        r.insert(r.end(), e + 210, e + 256);
        std::vector<Sec> chain = chain_of(n);
        // A chain of 33 sectors gives k = 32 and then k = 1. An empty chain skips the loop and
        // leaves the two closing zeros.
        for (size_t i = 0; i < chain.size(); i += 32) {
            size_t k = std::min<size_t>(32, chain.size() - i);
            Bytes imgs;
            for (size_t j = i; j < i + k; ++j) {
                const uint8_t *p = disk->sector_data(chain[j].t, chain[j].s);
                imgs.insert(imgs.end(), p, p + 512);
            }
            Bytes b = stored_block(imgs);
            r.insert(r.end(), b.begin(), b.end());
        }
        // A zero length where the next block header would start ends the record.
        r.push_back(0);
        r.push_back(0);
        return r;
    }
    // The result has no drive and no leading backslash, so C:\WORK reads as WORK.
    std::string current_dir() const
    {
        char dir[MAXDIR];
        pc_getcurdir(0, dir);
        return dir;
    }
};

TEST_F(Pack, OneSectorFileGivesTheArchiveOf580Bytes)
{
    files->add_code(1, "ONE", Bytes(100, 0x55), 40000);
    ASSERT_EQ(pack_entries("ONE.PAK", {1}), 0);
    Bytes a = read_pc_file("ONE.PAK");
    // The size is 1 leading byte + 59 entry bytes + 5 of block header + 512 of image + 2 zeros
    // ending the record + 1 ending the archive.
    ASSERT_EQ(a.size(), 580u);
    EXPECT_EQ(a, archive_of({expected_record(1)}));
    // The block header of one stored sector.
    EXPECT_EQ(Bytes(a.begin() + 60, a.begin() + 65), (Bytes{0x00, 0x02, 0x00, 0x00, 0x01}));
}

TEST_F(Pack, TwoSectorCodeFileGivesTheArchiveOf1092Bytes)
{
    uint8_t *e = files->add_code(1, "TWO", Bytes(600, 0xAA), 32768);
    // 600 bytes do not fit the 510 data bytes of one sector. Both images share one block, so the
    // archive is 60 + 5 + 1024 + 3 = 1092 bytes.
    ASSERT_EQ(entry_sectors(e), 2u);
    ASSERT_EQ(pack_entries("TWO.PAK", {1}), 0);
    Bytes a = read_pc_file("TWO.PAK");
    ASSERT_EQ(a.size(), 1092u);
    EXPECT_EQ(a[0], 0x00);
    EXPECT_EQ(a[1], 0x04);
    EXPECT_EQ(Bytes(a.begin() + 1, a.begin() + 14), Bytes(e, e + 13));
    EXPECT_EQ(Bytes(a.begin() + 14, a.begin() + 60), Bytes(e + 210, e + 256));
    EXPECT_EQ(Bytes(a.begin() + 60, a.begin() + 65), (Bytes{0x00, 0x04, 0x00, 0x00, 0x02}));
    // The images are whole, the first one's link to the second with it.
    std::vector<Sec> chain = chain_of(1);
    EXPECT_EQ(Bytes(a.begin() + 65, a.begin() + 577),
              Bytes(disk->sector_data(chain[0].t, chain[0].s), disk->sector_data(chain[0].t, chain[0].s) + 512));
    // The first image starts at offset 65 and keeps its link in bytes 510 and 511.
    EXPECT_EQ(a[65 + 510], chain[1].t);
    EXPECT_EQ(a[65 + 511], chain[1].s);
    EXPECT_EQ(Bytes(a.end() - 3, a.end()), (Bytes{0, 0, 0}));
}

// A file length in sectors and the sector counts its blocks must show, in order.
struct BlockCase {
    unsigned sectors;
    std::vector<unsigned> blocks;
};
class PackBlocks : public Pack, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(PackBlocks, FileIsCutIntoBlocksOf32)
{
    const BlockCase &c = GetParam();
    // Three bytes less than full still needs the same number of sectors: 32 gives 16317 bytes,
    // more than the 15810 that 31 sectors hold.
    files->add_opentype(1, "BIG", Bytes(c.sectors * SECTOR_DATA - 3, 0x11));
    ASSERT_EQ(pack_entries("BIG.PAK", {1}), 0);
    Bytes a = read_pc_file("BIG.PAK");
    EXPECT_EQ(a, archive_of({expected_record(1)}));
    std::vector<unsigned> seen;
    // Steps from header to header until a length of 0. For 33 sectors the headers are at 60 and 60
    // + 5 + 16384 = 16449, and the zero length is at 16449 + 5 + 512 = 16966.
    for (size_t at = 60; get16(&a[at]) != 0; at += 5 + get16(&a[at])) {
        EXPECT_EQ(get16(&a[at + 2]), 0u);
        EXPECT_EQ(get16(&a[at]), a[at + 4] * 512u);
        seen.push_back(a[at + 4]);
    }
    EXPECT_EQ(seen, c.blocks);
}
// The sizes sit on and just past the block limit: 32 and 64 must not add an empty block, while 33
// and 65 must add a block of one sector.
INSTANTIATE_TEST_SUITE_P(Sizes, PackBlocks,
                         ::testing::Values(BlockCase{32, {32}}, BlockCase{33, {32, 1}}, BlockCase{64, {32, 32}},
                                           BlockCase{65, {32, 32, 1}}));

TEST_F(Pack, FullBlockHeader)
{
    files->add_opentype(1, "FULL", Bytes(32 * SECTOR_DATA, 0x22));
    ASSERT_EQ(pack_entries("FULL.PAK", {1}), 0);
    Bytes a = read_pc_file("FULL.PAK");
    // The length is stored low byte first: 32 * 512 = 16384 = 0x4000. The last byte is the sector
    // count, 0x20.
    EXPECT_EQ(Bytes(a.begin() + 60, a.begin() + 65), (Bytes{0x00, 0x40, 0x00, 0x00, 0x20}));
}

TEST_F(Pack, FileWithoutSectorsIsARecordWithoutBlocks)
{
    put_file(*disk, 1, KIND_CODE, "EMPTY", {});
    ASSERT_EQ(pack_entries("E.PAK", {1}), 0);
    Bytes a = read_pc_file("E.PAK");
    ASSERT_EQ(a.size(), 1u + 59 + 2 + 1);
    // With no block headers, the record's two closing zeros follow the entry bytes directly, then
    // the archive's own.
    EXPECT_EQ(Bytes(a.begin() + 60, a.end()), (Bytes{0, 0, 0}));
}

TEST_F(Pack, RecordsAreJoinedBySeparatorsInListOrder)
{
    // Entry 21 is the first half of track 1, sector 1; entry 40 the second
    // half of track 1, sector 10.
    put_file(*disk, 21, KIND_BASIC, "FIRST", {{4, 1}});
    put_file(*disk, 40, KIND_CODE, "SECOND", {{4, 2}, {4, 3}});
    put_file(*disk, 2, 0x45, "THIRD", {{130, 9}});
    // The order 40, 2, 21 is neither rising nor falling, so a packer that sorted by entry number
    // would fail here.
    ASSERT_EQ(pack_entries("S.PAK", {40, 2, 21}), 0);
    EXPECT_EQ(read_pc_file("S.PAK"), archive_of({expected_record(40), expected_record(2), expected_record(21)}));
}

TEST_F(Pack, ProgressLinesNameTheFileAndClimbTo100)
{
    files->add_opentype(1, "LONG", Bytes(400 * SECTOR_DATA, 1));
    files->add_code(2, "SHORT", Bytes(10));
    ASSERT_EQ(pack_entries("P.PAK", {1, 2}), 0);
    const std::string &out = output();
    ASSERT_EQ(out.rfind("Packing 'LONG      ' into P.PAK :   0%\b", 0), 0u);
    size_t second = out.find("Packing 'SHORT     ' into P.PAK :   0%\b");
    ASSERT_NE(second, std::string::npos);
    // The figures of the first file: one per sector, never falling, below
    // 100 until the closing one.
    std::string first = out.substr(0, second);
    // Starting at -1 lets the first figure, 0, pass the comparison.
    int last = -1, figures = 0;
    for (size_t at = first.find("\b\b\b"); at != std::string::npos; at = first.find("\b\b\b", at + 1)) {
        // The opening figure is wiped with four backspaces, one of them for the percent sign. The
        // search first matches the start of that run, so it moves on one place to the three that
        // stand right before the digits.
        if (first[at + 3] == '\b')
            continue;
        int v = std::stoi(first.substr(at + 3, 3));
        EXPECT_GE(v, last);
        last = v;
        ++figures;
    }
    // 400 sectors give 400 figures, and the closing 100 is one more.
    EXPECT_EQ(figures, 401);
    EXPECT_EQ(first.substr(first.size() - 7), "\b\b\b100\n");
    EXPECT_NE(first.find("\b\b\b 99"), std::string::npos);

    // Function 1 changes the wording to Reading and leaves out the archive name.
    ASSERT_EQ(pack_entries("R.PAK", {2}, 1), 0);
    EXPECT_NE(output().find("Reading 'SHORT     ' :   0%\b\b\b\b  0\b\b\b100\n"), std::string::npos);
}

TEST_F(Pack, ChainEndingBeforeItsCountIsCorrupt)
{
    put_file(*disk, 1, KIND_CODE, "SHORT", {{4, 1}, {4, 2}});
    // The count promises three sectors but the chain links only two, so the end marker turns up
    // early.
    set_entry_sectors(entry_at(1), 3);
    keys(" ");
    EXPECT_EQ(pack_entries("C.PAK", {1}), -1);
    EXPECT_NE(output().find("\nFile corrupt!\nPress any key."), std::string::npos);
    EXPECT_FALSE(con->keys_left());
}

// The count and first sector to put into the entry in place of the true ones.
struct MarkerCase {
    const char *what;
    unsigned count;
    Sec first;
};
class PackMarker : public Pack, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(PackMarker, ChainGoingOnAfterItsCountIsRefused)
{
    put_file(*disk, 1, KIND_CODE, "LONG", {{4, 1}, {4, 2}, {4, 3}});
    uint8_t *e = entry_at(1);
    // The chain itself stays three sectors long. With a count of 2, the second sector still links
    // to 4, 3 where 0, 0 is required.
    set_entry_sectors(e, GetParam().count);
    e[entry::FIRST_TRACK] = GetParam().first.t;
    e[entry::FIRST_SECTOR] = GetParam().first.s;
    keys(" ");
    EXPECT_EQ(pack_entries("M.PAK", {1}), 1);
    EXPECT_NE(output().find("\nFile corrupt: end of file marker not found!\nPress any key"), std::string::npos);
    EXPECT_FALSE(con->keys_left());
}
// The last case shows that track 0 alone does not mark an empty file: the sector must be 0 too.
INSTANTIATE_TEST_SUITE_P(Cases, PackMarker,
                         ::testing::Values(MarkerCase{"count short of the chain", 2, {4, 1}},
                                           MarkerCase{"no sectors but a first sector", 0, {4, 1}},
                                           MarkerCase{"no sectors, first sector 0", 0, {0, 5}}));

TEST_F(Pack, ArchiveThatCannotBeCreatedIsReported)
{
    files->add_code(1, "ONE", Bytes(10));
    keys(" ");
    EXPECT_EQ(pack_entries("NODIR\\X.PAK", {1}), 1);
    // The whole output is compared, so no progress line may come before the error.
    EXPECT_EQ(output(), "Can't open 'C:\\\\NODIR\\X.PAK': No such file or directory.\nPress any key.");
}

TEST_F(Pack, FullPcDriveIsAFailureNotAnArchive)
{
    files->add_opentype(1, "BIG", Bytes(40 * SECTOR_DATA, 3));
    // On Linux a write to /dev/full fails for lack of space, so the link makes the archive open
    // normally and fail once its bytes are written.
    ASSERT_EQ(::symlink("/dev/full", pc_path("FULL.PAK").c_str()), 0);
    keys(" ");
    EXPECT_EQ(pack_entries("FULL.PAK", {1}), 1);
    EXPECT_NE(output().find("Can't write 'C:\\\\FULL.PAK': No space left on device.\nPress any key."),
              std::string::npos);
    EXPECT_FALSE(con->keys_left());
}

TEST_F(Pack, DiskErrorOnADataSectorStopsThePacking)
{
    files->add_code(1, "ONE", Bytes(1000));
    files->add_code(2, "TWO", Bytes(10));
    std::vector<Sec> chain = chain_of(1);
    // 1000 bytes take two sectors, so the first is read well and the second fails. Packing must
    // then end without starting on TWO.
    disk->fail_sector(0, chain[1].t, chain[1].s, STATUS_BAD_SECTOR);
    keys(" ");
    EXPECT_EQ(pack_entries("D.PAK", {1, 2}), 1);
    EXPECT_NE(output().find("Track 4, sector 2 is corrupt."), std::string::npos);
    EXPECT_EQ(output().find("'TWO"), std::string::npos);
}

// Menu item 5.

TEST_F(Pack, CommandPacksTheChosenFilesIntoTheTypedName)
{
    files->add_code(1, "ONE", Bytes(10));
    files->add_code(2, "TWO", Bytes(600));
    files->add_code(3, "THREE", Bytes(20));
    // Choose THREE, then ONE; an empty name asks again.
    keys("\x1b[B\x1b[B\r\x1b[A\x1b[A\rx\rSET.PAK\r ");
    pack(session());
    EXPECT_NE(output().find("Enter filename to pack +D/Disciple files into :"
                            "Enter filename to pack +D/Disciple files into :SET.PAK\n"),
              std::string::npos);
    // The records follow the order of choosing, not the directory: THREE comes before ONE.
    EXPECT_EQ(read_pc_file("SET.PAK"), archive_of({expected_record(3), expected_record(1)}));
    EXPECT_FALSE(con->keys_left());
}

TEST_F(Pack, CommandWritesIntoTheTypedDirectoryOfThePcDrive)
{
    ASSERT_EQ(::mkdir(pc_path("GAMES").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(pc_path("WORK").c_str(), 0755), 0);
    ASSERT_EQ(pc_chdir("C:\\WORK"), 0);
    files->add_code(1, "ONE", Bytes(10));
    // The typed drive A: has no effect on where the archive goes; the directory counts for this
    // command alone, and WORK is current again afterwards.
    keys("\rxA:\\GAMES\\SET1.PAK\r ");
    pack(session());
    EXPECT_EQ(read_pc_file("GAMES/SET1.PAK"), archive_of({expected_record(1)}));
    EXPECT_EQ(current_dir(), "WORK");

    // A directory that does not exist: no archive anywhere.
    keys("\rx\\NOWHERE\\SET2.PAK\r ");
    pack(session());
    EXPECT_NE(output().find("Can't open 'C:\\NOWHERE\\SET2.PAK': No such file or directory.\nPress any key."),
              std::string::npos);
    // A missing directory must not make the archive land in the current one instead.
    EXPECT_NE(::access(pc_path("WORK/SET2.PAK").c_str(), F_OK), 0);
    EXPECT_EQ(current_dir(), "WORK");
    EXPECT_FALSE(con->keys_left());
}

TEST_F(Pack, AnArchiveNameTakenDuringThePackIsNotReplacedUnasked)
{
    // Another program makes the name while the files are read: no one was
    // asked about replacing it, so it stays.
    files->add_code(1, "ONE", Bytes(10));
    // Data starts at cylinder 4, after the four directory tracks, so the file appears once the
    // name has been accepted and packing has begun. The access() test keeps later reads from
    // writing it again.
    disk->on_read = [this](int, int cylinder, int) {
        if (cylinder >= 4 && ::access(pc_path("NEW.PAK").c_str(), F_OK) != 0)
            write_pc_file("NEW.PAK", std::string("theirs"));
    };
    keys("\rxNEW.PAK\r  ");
    pack(session());
    EXPECT_NE(output().find("Can't write 'C:\\\\NEW.PAK': File exists."), std::string::npos) << output();
    // The command removes an archive that failed, but here the file under that name is not its own
    // and must survive.
    EXPECT_EQ(read_pc_file("NEW.PAK"), Bytes({'t', 'h', 'e', 'i', 'r', 's'}));
    EXPECT_FALSE(con->keys_left());
}

TEST_F(Pack, CommandAsksBeforeReplacingAnArchive)
{
    files->add_code(1, "ONE", Bytes(10));
    write_pc_file("OLD.PAK", std::string("keep me"));
    // The q is no answer, so the question goes on waiting; n then keeps the old file and the space
    // answers the closing line.
    keys("\rxOLD.PAK\rqn ");
    pack(session());
    EXPECT_NE(output().find("\nOLD.PAK already exists. Overwrite (Y/N)?\n"), std::string::npos);
    EXPECT_EQ(read_pc_file("OLD.PAK"), Bytes({'k', 'e', 'e', 'p', ' ', 'm', 'e'}));

    keys("\rxOLD.PAK\rY ");
    pack(session());
    EXPECT_EQ(read_pc_file("OLD.PAK"), archive_of({expected_record(1)}));
    EXPECT_FALSE(con->keys_left());
}

TEST_F(Pack, CommandDeletesAFailedArchive)
{
    put_file(*disk, 1, KIND_CODE, "GOOD", {{4, 1}});
    put_file(*disk, 2, KIND_CODE, "BAD", {{4, 2}});
    // BAD has one sector but a count of 2, so it fails after GOOD has been packed. The part
    // already written must go as well.
    set_entry_sectors(entry_at(2), 2);
    keys("\r\rxBAD.PAK\r  ");
    pack(session());
    EXPECT_NE(output().find("\nFile corrupt!\nPress any key."), std::string::npos);
    EXPECT_FALSE(pc_file_exists("BAD.PAK"));
    EXPECT_FALSE(con->keys_left());
}

TEST_F(Pack, CommandEndsWithTheCountOfFilesPackedAndAKey)
{
    files->add_code(1, "ONE", Bytes(10));
    files->add_code(2, "TWO", Bytes(600));
    write_pc_file("OLD.PAK", std::string("keep me"));
    // The keys for one run and the text its output must end with.
    const struct {
        const char *keys, *told;
    } cases[] = {
        {"\r\rxBOTH.PAK\r ", "100\n\n2 files packed.\nPress any key."},
        {"\rxONE.PAK\r ", "100\n\n1 file packed.\nPress any key."},
        // Nothing is packed when the old archive is kept.
        {"\rxOLD.PAK\rn ", "Overwrite (Y/N)?\n\n0 files packed.\nPress any key."},
    };
    // The runs share one disk and PC drive, so the first two use different names and meet no
    // overwrite question.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        con->clear_output();
        keys(c.keys);
        pack(session());
        EXPECT_TRUE(output().ends_with(c.told)) << output();
        EXPECT_FALSE(con->keys_left());
    }
}

TEST_F(Pack, CommandWithNothingChosenAsksNothing)
{
    files->add_code(1, "ONE", Bytes(10));
    // The x ends the selection at once, and no closing key is queued because the command returns
    // without a prompt.
    keys("x");
    pack(session());
    EXPECT_EQ(output().find("Enter filename"), std::string::npos);
    EXPECT_FALSE(con->keys_left());
}

} // namespace
