// Snapshot export over the memory diskette: the .Z80 and .SNA files made
// of +D/DISCiPLE snapshots, read back by snapdump and snapconv, the
// places of the stack bytes and the border, and the damaged snapshots.
#include <cerrno>
#include <cstring>

#include "core/chain.h"
#include "menus/menu_interaction.h"
#include "ops/snapshot_export.h"
#include "support/snapshot_fixture.h"
#include "support/scenario.h"

namespace {

using Bytes = std::vector<uint8_t>;

class SnapshotExport : public Scenario {
protected:
    // Puts the machine on the disk in entry 1 and exports it.
    int export_machine(const Machine &m, uint8_t snap_type, const std::string &name)
    {
        put_plusd_snapshot(*disk, 1, m);
        return export_entry(1, snap_type, name);
    }

    // Runs the snapshot part of the copy to the PC on entry n, as the
    // copy's frame does: directory sector in buffer, PC file open.
    int export_entry(unsigned n, uint8_t snap_type, const std::string &name, const char *path = nullptr)
    {
        // The tests change sectors straight in the disk's memory, behind the volume's back.
        // Without this, a second export in the same test could work from sectors cached during the
        // first one.
        vol().forget_cache();
        EXPECT_FALSE(vol().load_sector(entry_track(n), entry_sector(n)));
        FILE *out = std::fopen(path ? path : pc_path(name).c_str(), "wb");
        EXPECT_NE(out, nullptr);
        // Unbuffered, so that a PC file that cannot take bytes fails the
        // write that hands them over.
        if (path)
            std::setvbuf(out, nullptr, _IONBF, 0);
        int rc = export_snapshot(vol(), n, out, snap_type, progress_figure);
        std::fclose(out);
        return rc;
    }

    // Tests ask this after their own byte checks, since GTEST_SKIP returns from the test at once.
    // A failed check before the skip still counts as a failure.
    bool tools()
    {
        return tool_available("snapdump") && tool_available("snapconv");
    }

    // snapdump reads the registers of the machine from the PC file.
    void expect_registers(const std::string &name, const Machine &m)
    {
        auto f = snapdump(pc_path(name));
        EXPECT_EQ(f["machine"], m.is_128 ? "Spectrum 128K" : "Spectrum 48K");
        EXPECT_EQ(f["PC"], hex16(m.pc));
        EXPECT_EQ(f["SP"], hex16(m.sp));
        EXPECT_EQ(f["AF"], hex16(m.a << 8 | m.f));
        EXPECT_EQ(f["AF'"], hex16(m.a_alt << 8 | m.f_alt));
        EXPECT_EQ(f["BC"], hex16(m.bc));
        EXPECT_EQ(f["DE"], hex16(m.de));
        EXPECT_EQ(f["HL"], hex16(m.hl));
        EXPECT_EQ(f["BC'"], hex16(m.bc_alt));
        EXPECT_EQ(f["DE'"], hex16(m.de_alt));
        EXPECT_EQ(f["HL'"], hex16(m.hl_alt));
        EXPECT_EQ(f["IX"], hex16(m.ix));
        EXPECT_EQ(f["IY"], hex16(m.iy));
        EXPECT_EQ(f["I"], hex8(m.i));
        EXPECT_EQ(f["R"], hex8(m.r));
        EXPECT_EQ(f["IFF1"], std::to_string(m.iff));
        EXPECT_EQ(f["IFF2"], std::to_string(m.iff));
        EXPECT_EQ(f["IM"], std::to_string(m.im()));
        // The border is a single digit from 0 to 7, so a leading "0" makes the two hex digits
        // snapdump prints: border 5 is "05".
        EXPECT_EQ(f["ULA"], "0" + std::to_string(m.border));
        if (m.is_128) {
            EXPECT_EQ(f["128 mem"], hex8(m.port));
        }
    }

    // The 48K memory of a .SNA file.
    Bytes sna_memory(const std::string &name)
    {
        // A .SNA file is a 27-byte header and 49152 bytes of memory, 49179 in all. A file too
        // short for its header gives an empty result, because begin() + 27 would lie past its end;
        // the comparison in the caller then fails.
        Bytes f = read_pc_file(name);
        EXPECT_EQ(f.size(), 49179u);
        return f.size() < 27 ? Bytes() : Bytes(f.begin() + 27, f.end());
    }
};

TEST_F(SnapshotExport, Snapshot48ToZ80IsVersion1ThatSnapconvTurnsIntoTheSameMemory)
{
    Machine m = sample_machine(false, 1);
    ASSERT_EQ(export_machine(m, 0, "GAME.Z80"), 1) << output();
    Bytes f = read_pc_file("GAME.Z80");
    ASSERT_GT(f.size(), 30u);
    EXPECT_EQ(get16(&f[6]), m.pc);
    EXPECT_EQ(get16(&f[8]), m.sp);
    EXPECT_EQ(f[11], m.r);                            // all 8 bits
    // The shift binds tighter than the bars, so a border of 5 would give 0x01 | 0x0A | 0x20 =
    // 0x2B.
    EXPECT_EQ(f[12], 0x01 | m.border << 1 | 0x20);    // R bit 7, border, compressed
    EXPECT_EQ(f[27], 0xFF);
    EXPECT_EQ(f[28], 0xFF);
    EXPECT_EQ(f[29], 1);
    // A version 1 file has no length for its data and ends with this marker instead. The extra
    // parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(Bytes(f.end() - 4, f.end()), (Bytes{0x00, 0xED, 0xED, 0x00}));
    if (!tools())
        GTEST_SKIP() << "snapdump/snapconv not installed";
    expect_registers("GAME.Z80", m);
    ASSERT_TRUE(snapconv(pc_path("GAME.Z80"), pc_path("GAME.SNA")));
    // A .SNA file keeps the PC in the two bytes below SP. The +D image already has it there, so
    // snapconv's push changes nothing and the two memories can be compared whole.
    EXPECT_EQ(sna_memory("GAME.SNA"), plusd_image(m));
}

TEST_F(SnapshotExport, Snapshot48ToSnaKeepsTheImageAsItIs)
{
    Machine m = sample_machine(false, 2);
    m.i = 0xFE;
    m.iff = 0;
    m.border = 5;
    m.r = 0x12;
    // The export takes the border from the system variable at 0x5C48, which holds it in bits 3 to
    // 5, so changing m.border alone would not show in the file. Border 5 is stored as 40.
    ram_at(m, 0x5C48) = 5 * 8;
    ASSERT_EQ(export_machine(m, 1, "GAME.SNA"), 1) << output();
    Bytes f = read_pc_file("GAME.SNA");
    ASSERT_EQ(f.size(), 49179u);
    EXPECT_EQ(get16(&f[23]), m.sp - 2); // the PC lies on the stack
    EXPECT_EQ(f[19], 0);
    EXPECT_EQ(f[20], 0x12);
    EXPECT_EQ(f[25], 2);
    EXPECT_EQ(f[26], 5);
    EXPECT_EQ(sna_memory("GAME.SNA"), plusd_image(m));
    if (!tools())
        GTEST_SKIP() << "snapdump not installed";
    expect_registers("GAME.SNA", m);
}

TEST_F(SnapshotExport, Snapshot128ToZ80Version2WithEveryBank)
{
    Machine m = sample_machine(true, 3);
    ASSERT_EQ(export_machine(m, 0, "GAME.Z80"), 1) << output();
    Bytes f = read_pc_file("GAME.Z80");
    ASSERT_GT(f.size(), 55u);
    // A PC of 0 in the first header marks a file of version 2 or later. The real PC follows in the
    // additional header, whose 23 bytes start at offset 32, so the first memory block is at 30 + 2
    // + 23 = 55.
    EXPECT_EQ(get16(&f[6]), 0);
    EXPECT_EQ(get16(&f[30]), 23);
    EXPECT_EQ(get16(&f[32]), m.pc);
    EXPECT_EQ(f[34], 3);
    EXPECT_EQ(f[35], m.port);
    EXPECT_EQ(Bytes(f.begin() + 36, f.begin() + 55), Bytes(19, 0));
    // Eight blocks, pages 3 to 10, each as long as its length says: read
    // strictly, they hold the image's banks.
    size_t at = 55;
    // A block is a two-byte length, a page number and the data, and bank b is page b + 3. Stepping
    // by 3 + len must land exactly on the end of the file, which shows that no length is wrong and
    // nothing follows the eighth block.
    for (int page = 3; page <= 10; ++page) {
        ASSERT_LE(at + 3, f.size());
        size_t len = get16(&f[at]);
        EXPECT_EQ(f[at + 2], page);
        ASSERT_LE(at + 3 + len, f.size());
        at += 3 + len;
    }
    EXPECT_EQ(at, f.size());
    Bytes banks;
    const Bytes image = plusd_image(m);
    EXPECT_EQ(strict_z80_128(f, banks), "");
    // The 128K image starts with the port byte, so the banks begin one byte in.
    EXPECT_TRUE(banks == Bytes(image.begin() + 1, image.end()));
    if (!tools())
        GTEST_SKIP() << "snapdump not installed";
    expect_registers("GAME.Z80", m); // border from BORDCR in bank 5, not 0x9C48
    auto pages = snapdump_pages(pc_path("GAME.Z80"), pc_path("pages"));
    for (int bank = 0; bank < 8; ++bank)
        EXPECT_EQ(pages[bank], Bytes(image.begin() + 1 + bank * 16384, image.begin() + 1 + (bank + 1) * 16384))
            << "bank " << bank;
}

TEST_F(SnapshotExport, BankOfZerosIsA260ByteBlock)
{
    Machine m = sample_machine(true, 4);
    std::fill(m.ram.begin(), m.ram.begin() + 16384, 0); // bank 0, not the stack's
    ASSERT_EQ(export_machine(m, 0, "GAME.Z80"), 1) << output();
    Bytes f = read_pc_file("GAME.Z80");
    // A run holds at most 255 bytes: 64 full runs cover 16320 zeros and a last run of 0x40 the
    // other 64. That is 65 runs of 4 bytes, 260 in all, with the last run at offset 256 of the
    // data. Stack bytes inside the bank would break the runs, which is why bank 0 is cleared.
    EXPECT_EQ(get16(&f[55]), 260);
    EXPECT_EQ(f[57], 3);
    EXPECT_EQ(Bytes(f.begin() + 58 + 256, f.begin() + 58 + 260), (Bytes{0xED, 0xED, 0x40, 0}));
    EXPECT_EQ(f[58 + 260 + 2], 4); // the next block's page
}

TEST_F(SnapshotExport, PoorlyCompressibleImagesFitTheWorkArea)
{
    Machine m = sample_machine(false, 5);
    // The export turns each pair of ED bytes into a four-byte run, so such memory doubles. From
    // 0x6000 up there are 40960 bytes, which become about 81920. A whole bank of ED gives 16384 /
    // 2 * 4 = 32768, a block length with its top bit set.
    std::fill(m.ram.begin() + 0x2000, m.ram.end(), 0xED);
    ram_at(m, 0x5C48) = m.border * 8;
    ASSERT_EQ(export_machine(m, 0, "ED.Z80"), 1) << output();
    EXPECT_GT(read_pc_file("ED.Z80").size(), 65536u); // more than 32 KB, more than 16 bits
    Machine k = sample_machine(true, 6);
    std::fill(k.ram.begin(), k.ram.begin() + 16384, 0xED);
    ASSERT_EQ(export_machine(k, 0, "EDK.Z80"), 1) << output();
    EXPECT_EQ(get16(&read_pc_file("EDK.Z80")[55]), 32768);
    Bytes banks;
    EXPECT_EQ(strict_z80_128(read_pc_file("EDK.Z80"), banks), "");
    EXPECT_EQ(Bytes(banks.begin(), banks.begin() + 16384), Bytes(16384, 0xED));
    if (!tools())
        GTEST_SKIP() << "snapdump not installed";
    expect_registers("ED.Z80", m);
    auto pages = snapdump_pages(pc_path("EDK.Z80"), pc_path("pages"));
    EXPECT_EQ(pages[0], Bytes(16384, 0xED));
}

// Where the stack bytes lie: (machine, machine SP).
struct StackCase {
    const char *what;
    bool is_128;
    uint8_t port;
    // The SP of the machine before the snapshot. The +D pushes six bytes, so the saved SP is 6
    // less, modulo 65536.
    uint16_t sp;
};

class StackPlaces : public SnapshotExport, public ::testing::WithParamInterface<StackCase> {};

TEST_P(StackPlaces, RegistersComeFromTheirImagePositions)
{
    const StackCase &c = GetParam();
    Machine m = sample_machine(c.is_128, 7);
    m.port = c.port;
    m.sp = c.sp;
    ram_at(m, 0x5C48) = m.border * 8;
    ASSERT_EQ(export_machine(m, 0, "GAME.Z80"), 1) << c.what << output();
    Bytes f = read_pc_file("GAME.Z80");
    EXPECT_EQ(get16(&f[8]), c.sp) << c.what;
    EXPECT_EQ(f[0], m.a) << c.what;
    EXPECT_EQ(f[1], m.f) << c.what;
    // Version 1 has the PC at offset 6, while the 128K file has it in the additional header at 32.
    EXPECT_EQ(get16(&f[c.is_128 ? 32 : 6]), m.pc) << c.what;
    if (c.is_128) {
        Bytes banks;
        const Bytes image = plusd_image(m);
        EXPECT_EQ(strict_z80_128(f, banks), "") << c.what;
        EXPECT_TRUE(banks == Bytes(image.begin() + 1, image.end())) << c.what;
    } else {
        ASSERT_EQ(export_entry(1, 1, "GAME.SNA"), 1) << output();
        // The subtraction is done in int, so the cast is needed for the case with SP 0, where the
        // file must hold 0xFFFE and not -2.
        EXPECT_EQ(get16(&read_pc_file("GAME.SNA")[23]), static_cast<uint16_t>(c.sp - 2)) << c.what;
    }
    if (!tools())
        GTEST_SKIP() << "snapdump not installed";
    expect_registers("GAME.Z80", m);
}

// The six bytes are the interrupt state, R, F, A and the PC. With saved SP 0xBFFC the first four
// end bank 2 and the PC starts the paged bank, here 4; with 0x7FFF one byte is in bank 5 and five
// in bank 2. Sectors hold 510 data bytes and are counted from 0: 0xFFF8 is image offset 49144, in
// sector 96, and 0xFF00 in bank 7 is offset 130817, in sector 256.
INSTANTIATE_TEST_SUITE_P(
    Stack, StackPlaces,
    ::testing::Values(StackCase{"48K, saved SP 0xFFF8: sector 96", false, 0, 0xFFFE},
                      StackCase{"48K, machine SP 0: saved SP 0xFFFA", false, 0, 0x0000},
                      StackCase{"48K, saved SP 0x4000", false, 0, 0x4006},
                      StackCase{"128K, saved SP 0xBFFC: bank 2 and the paged bank", true, 0x14, 0xC002},
                      StackCase{"128K, saved SP 0x7FFF: bank 5 and bank 2", true, 0x10, 0x8005},
                      StackCase{"128K, bank 7 paged, saved SP 0xFF00: sector 256", true, 0x17, 0xFF06},
                      StackCase{"128K, saved SP 0x4000: bank 5", true, 0x11, 0x4006}),
    [](const auto &test_param) { return "case" + std::to_string(test_param.index); });

TEST_F(SnapshotExport, InterruptStateFromBit2OfTheStackByte)
{
    // 0x44 has bit 2 set and must give 0xFF in both interrupt bytes; 0x40 must give 0. Bit 6 is
    // set in both, so a plain test for nonzero would fail the second case.
    for (uint8_t state : {uint8_t(0x44), uint8_t(0x40)}) {
        Machine m = sample_machine(false, 8);
        uint8_t *e = put_plusd_snapshot(*disk, 1, m);
        // The stack byte as the +D wrote it: only bit 2 counts.
        *image_byte(*disk, e, get16(e + 240) - 0x4000u) = state;
        ASSERT_EQ(export_entry(1, 0, "GAME.Z80"), 1) << output();
        Bytes f = read_pc_file("GAME.Z80");
        EXPECT_EQ(f[27], state & 4 ? 0xFF : 0);
        EXPECT_EQ(f[28], state & 4 ? 0xFF : 0);
    }
}

TEST_F(SnapshotExport, InterruptModeFollowsI)
{
    // The first element names std::pair so that the type of the list can be deduced; the others
    // convert to it.
    for (auto [i, im] : {std::pair{0x3F, 1}, {0x00, 1}, {0xFE, 2}}) {
        Machine m = sample_machine(false, 9);
        m.i = static_cast<uint8_t>(i);
        ASSERT_EQ(export_machine(m, 0, "GAME.Z80"), 1);
        EXPECT_EQ(read_pc_file("GAME.Z80")[29], im) << i;
        ASSERT_EQ(export_entry(1, 1, "GAME.SNA"), 1);
        EXPECT_EQ(read_pc_file("GAME.SNA")[25], im) << i;
    }
}

TEST_F(SnapshotExport, SnapshotAroundOtherFilesIsReadAlongItsChain)
{
    // An erased file leaves a gap below another file: the snapshot fills
    // the gap first and continues after the other file.
    put_disk_file(*disk, 3, 4, "GAP", Bytes(5 * 510, 1));
    put_disk_file(*disk, 4, 4, "OTHER", Bytes(7 * 510, 2));
    // Type 0 marks the entry as erased. Its five sectors become free, and the snapshot has to go
    // from track 4, sector 5 to the first sector after OTHER.
    entry_at(3)[0] = 0;
    Machine m = sample_machine(false, 10);
    uint8_t *e = put_plusd_snapshot(*disk, 1, m);
    ASSERT_EQ(e[13], 4);
    ASSERT_EQ(e[14], 1);
    ASSERT_EQ(export_entry(1, 1, "GAME.SNA"), 1) << output();
    EXPECT_EQ(sna_memory("GAME.SNA"), plusd_image(m));
}

struct Damage {
    const char *what;
    bool is_128;
    int sp_saved; // -1: as the machine has it
    // Replaces the sector count in the entry; the chain on the disk keeps its full length.
    int sectors;  // -1: as written
    int rc;
    const char *message;
};

class DamagedSnapshot : public SnapshotExport, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedSnapshot, EndsWithAMessage)
{
    const Damage &c = GetParam();
    Machine m = sample_machine(c.is_128, 11);
    uint8_t *e = put_plusd_snapshot(*disk, 1, m);
    if (c.sp_saved >= 0)
        put16(e + 240, static_cast<unsigned>(c.sp_saved));
    if (c.sectors >= 0)
        set_entry_sectors(e, static_cast<unsigned>(c.sectors));
    keys(" ");
    EXPECT_EQ(export_entry(1, 0, "GAME.Z80"), c.rc) << c.what;
    EXPECT_NE(output().find(c.message), std::string::npos) << c.what << "\n" << output();
    // The queued key must be used up, which shows that the export really waited at its prompt.
    EXPECT_FALSE(con->keys_left()) << c.what;
}

const char NO_REGISTERS[] = "\nCould not retreive vital Register data.\nPress any key.\n";
const char FAT_CORRUPT[] = "\nFile FAT is corrupt.\nPress any key.";

// Six bytes from 0xFFFC would end at 0x10001; 0xFFFA is the highest saved SP that fits. A 128K
// image of 131073 bytes needs 258 sectors, and 257 hold 131070, three too few. The 48K memory
// needs 97, and 96 hold 48960 of its 49152 bytes. Failing to get the registers gives 0, while
// running out of sectors during the copy gives -1.
INSTANTIATE_TEST_SUITE_P(
    Damaged, DamagedSnapshot,
    ::testing::Values(Damage{"48K saved SP below 0x4000", false, 0x3FFF, -1, 0, NO_REGISTERS},
                      Damage{"128K saved SP below 0x4000", true, 0x0100, -1, 0, NO_REGISTERS},
                      Damage{"stack bytes run past 0xFFFF", false, 0xFFFC, -1, 0, NO_REGISTERS},
                      Damage{"sector count ends before the stack", false, -1, 50, 0, NO_REGISTERS},
                      Damage{"no sectors at all", true, -1, 0, 0, NO_REGISTERS},
                      // One sector short of the last bytes the export reads.
                      Damage{"128K sector count one short of the last bank's end", true, -1, 257, -1, FAT_CORRUPT},
                      Damage{"48K sector count one short of the memory's end", false, -1, 96, -1, FAT_CORRUPT}),
    [](const auto &test_param) { return "case" + std::to_string(test_param.index); });

TEST_F(SnapshotExport, ChainThatEndsDuringThePreScanStopsTheCommand)
{
    Machine m = sample_machine(false, 12);
    uint8_t *e = put_plusd_snapshot(*disk, 1, m);
    uint8_t *second = disk->sector_data(e[13], e[14]);
    uint8_t *third = disk->sector_data(second[510], second[511]);
    // Bytes 510 and 511 link to the next sector, and 0, 0 ends a chain. `second` is the file's
    // first sector and `third` its second, so the chain now stops after 1020 data bytes although
    // the entry still counts 97 sectors.
    third[510] = third[511] = 0;
    keys(" ");
    EXPECT_EQ(export_entry(1, 0, "GAME.Z80"), -1);
    EXPECT_NE(output().find("\nEnd of File error.\nPress any key.\n"), std::string::npos) << output();
}

TEST_F(SnapshotExport, LinkOutsideTheFileMapStopsTheCommand)
{
    Machine m = sample_machine(false, 13);
    // The saved SP is 0x40FA, in the first sector, and the border variable at image offset 7240 is
    // in the 15th. Both come before the sector removed below.
    m.sp = 0x4100; // the pre-scan reads only the first sectors
    uint8_t *e = put_plusd_snapshot(*disk, 1, m);
    // The sector after the 20th is taken out of the file's map.
    uint8_t t = e[13], s = e[14];
    for (int k = 0; k < 20; ++k) {
        uint8_t *sec = disk->sector_data(t, s);
        t = sec[510];
        s = sec[511];
    }
    // Twenty links from the first sector lead to the 21st. Its bit in the entry's map is cleared
    // but the link to it stays, so the export can notice this only by checking the link against
    // the map.
    set_sec(vol().geo, e + 15, t, s, 0);
    keys(" ");
    EXPECT_EQ(export_entry(1, 1, "GAME.SNA"), -1);
    EXPECT_NE(output().find("\nFile FAT is corrupt.\nPress any key."), std::string::npos) << output();
}

TEST_F(SnapshotExport, UnreadableFirstSectorStopsTheCommand)
{
    Machine m = sample_machine(false, 14);
    uint8_t *e = put_plusd_snapshot(*disk, 1, m);
    disk->fail_sector(0, e[13], e[14], STATUS_BAD_SECTOR);
    keys(" ");
    EXPECT_EQ(export_entry(1, 0, "GAME.Z80"), -1);
    EXPECT_NE(output().find("Track 4, sector 1 is corrupt."), std::string::npos) << output();
}

// A full PC disk is handed back to the copy's frame, which reports it
// and deletes the file; the export itself shows nothing.
TEST_F(SnapshotExport, FullPcDiskIsHandedBackWithoutAMessage)
{
    Machine m = sample_machine(false, 15);
    put_plusd_snapshot(*disk, 1, m);
    for (uint8_t type : {uint8_t(0), uint8_t(1)}) {
        con->clear_output();
        // A value left by an earlier call must not pass for the one the failed write sets. The
        // stream is unbuffered, so fclose has no bytes left to write before errno is checked.
        errno = 0;
        EXPECT_EQ(export_entry(1, type, "", "/dev/full"), SNAPSHOT_WRITE_FAILED);
        EXPECT_EQ(errno, ENOSPC);
        EXPECT_EQ(output().find("Press any key"), std::string::npos) << output();
    }
}

} // namespace
