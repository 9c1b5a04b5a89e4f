// Snapshot import over the memory diskette: .Z80 files of versions 1 to 3
// and .SNA files (the test's own and snapconv's) become +D/DISCiPLE
// snapshots holding the same machine; damaged files leave no entry.
#include <algorithm>
#include <cstring>
#include <functional>

#include "core/chain.h"
#include "formats/sna.h"
#include "menus/menu_interaction.h"
#include "menus/snapshot_lines.h"
#include "ops/snapshot_export.h"
#include "ops/snapshot_import.h"
#include "support/snapshot_fixture.h"
#include "support/scenario.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes .Z80 and .SNA files, imports them onto a memory diskette and checks the directory entry,
// the sector chain and the memory. A test builds a file from a sample machine, often damages or
// patches it, and import passes it to import_existing, which builds the disk's map and calls
// import_snapshot. For a stored file expect_snapshot compares the entry with the machine and the
// memory with plusd_image. For a refused one the tests check the message and that the entry is
// still free, some of them also that no sector was written. Other tests make the disk fail or fill
// up.
class SnapshotImport : public Scenario {
protected:
    int import(const std::string &name, const Bytes &bytes, uint8_t snap_type, unsigned entry_no = 1)
    {
        write_pc_file(name, bytes);
        return import_existing(name, snap_type, entry_no);
    }

    // Calls the import as the PC file import does: the disk's map built,
    // a free entry chosen, the PC file open.
    int import_existing(const std::string &name, uint8_t snap_type, unsigned entry_no = 1)
    {
        // The tests put and erase files directly on the disk, so the map has to be built again
        // before each import. The import takes its free sectors from it, and a stale map could
        // hand out sectors of another file.
        build_disk_FAT(*disk, vol());
        FILE *in = std::fopen(pc_path(name).c_str(), "rb");
        EXPECT_NE(in, nullptr);
        Target target;
        // Both numbers are the same, so the test decides where the snapshot goes. If that entry
        // already holds a file, the import replaces it.
        target.entry = target.free_entry = entry_no;
        const StoreResult r = import_snapshot(vol(), target, "GAME      ", in, snap_type ? PcKind::Sna : PcKind::Z80,
                                              snapshot_import_lines("C:\\\\" + std::string(name)));
        // 1 stored, 0 refused, -1 stopped.
        const int rc = r == StoreResult::Stored ? 1 : r == StoreResult::NotStored ? 0 : -1;
        std::fclose(in);
        return rc;
    }

    // Entry n holds the machine that the PC file `f` describes.
    void expect_snapshot(unsigned n, const Machine &m, const Bytes &f, uint8_t snap_type)
    {
        const uint8_t *e = entry_at(n);
        ASSERT_EQ(e[0], m.is_128 ? 9 : 5);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(e + 1), 10), "GAME      ");
        // A sector holds 510 data bytes. The 49152 bytes of a 48K machine take 97 sectors; the
        // 131073 of a 128K one, port byte included, take 258.
        EXPECT_EQ(entry_sectors(e), m.is_128 ? 258u : 97u);
        // The map in the entry must name exactly the sectors that the links on the disk run
        // through.
        EXPECT_EQ(Bytes(e + 15, e + 210), chain_map(e));
        EXPECT_EQ(get16(e + 220), m.iy);
        EXPECT_EQ(get16(e + 222), m.ix);
        EXPECT_EQ(get16(e + 224), m.de_alt);
        EXPECT_EQ(get16(e + 226), m.bc_alt);
        EXPECT_EQ(get16(e + 228), m.hl_alt);
        EXPECT_EQ(e[230], m.f_alt);
        EXPECT_EQ(e[231], m.a_alt);
        EXPECT_EQ(get16(e + 232), m.de);
        EXPECT_EQ(get16(e + 234), m.bc);
        EXPECT_EQ(get16(e + 236), m.hl);
        // The entry keeps the R byte as the file has it, which in a .Z80 file lacks the true bit
        // 7. The full R is checked in the second stack byte below.
        EXPECT_EQ(e[238], snap_type ? f[20] : f[11]);
        EXPECT_EQ(e[239], m.i);
        EXPECT_EQ(get16(e + 240), static_cast<uint16_t>(m.sp - 6));
        // Memory: the machine's, with the stack bytes below its SP.
        Bytes expected = plusd_image(m);
        // The first stack byte carries the interrupt state. A .SNA byte goes in unchanged; for a
        // .Z80 file the two flags are joined, and bit 2 is set when either is nonzero, since that
        // is the bit that tells whether interrupts were on.
        uint8_t iff = snap_type ? f[19] : static_cast<uint8_t>(f[27] | f[28]);
        if (!snap_type && iff)
            iff |= 4;
        Bytes image = read_disk_file(*disk, e);
        ASSERT_GE(image.size(), expected.size());
        // The last sector is not filled by the memory: 97 sectors have room for 49470 bytes, 318
        // more than needed. What is read back past the memory must be zero and is cut off before
        // the comparison.
        EXPECT_TRUE(std::all_of(image.begin() + expected.size(), image.end(), [](uint8_t b) { return b == 0; }));
        image.resize(expected.size());
        *stack_byte(expected, m, 0) = iff;
        EXPECT_EQ(*stack_byte(image, m, 0), iff);
        EXPECT_EQ(*stack_byte(image, m, 1), m.r);
        EXPECT_TRUE(image == expected);
    }

    // The image position of stack byte k (below the machine's SP).
    static uint8_t *stack_byte(Bytes &image, const Machine &m, int k)
    {
        // The cast wraps the address as the Z80 does, so an SP of 0 gives 0xFFFA for byte 0. The
        // saved SP must be 0x4000 or more, or the offsets below would be wrong.
        uint32_t address = static_cast<uint16_t>(m.sp - 6 + k);
        if (!m.is_128)
            return &image[address - 0x4000];
        // Bank 5 is seen at 0x4000, bank 2 at 0x8000 and the bank in the port's low three bits at
        // 0xC000. With port 0x14 and SP 0xC002, byte 0 is at 0xBFFC, image offset 1 + 32768 +
        // 16380 = 49149, but byte 4 is at 0xC000 in bank 4, offset 65537.
        unsigned bank = address < 0x8000 ? 5 : address < 0xC000 ? 2 : (m.port & 7);
        return &image[1 + bank * 16384 + (address & 0x3FFF)];
    }

    bool snapconv_available() { return tool_available("snapconv"); }

    // The map of the sectors along an entry's chain on the disk.
    Bytes chain_map(const uint8_t *e)
    {
        Bytes map(MAP_BYTES, 0);
        uint8_t t = e[entry::FIRST_TRACK], s = e[entry::FIRST_SECTOR];
        // The sector count bounds the walk, so a chain that runs in a circle cannot hang the test.
        // A chain that ends early or visits a sector twice sets fewer bits, and the comparison
        // with the entry's map fails.
        for (unsigned k = 0; k < entry_sectors(e) && !(t == 0 && s == 0); ++k) {
            set_sec(vol().geo, map.data(), t, s, 1);
            const uint8_t *sec = disk->sector_data(t, s);
            t = sec[LINK_TRACK];
            s = sec[LINK_SECTOR];
        }
        return map;
    }
};

TEST_F(SnapshotImport, Version1FileBecomesA48KSnapshot)
{
    Machine m = sample_machine(false, 1); // PC 0x8001, SP 0xFF00
    Bytes f = z80_v1(m, true);
    ASSERT_EQ(import("GAME.Z80", f, 0), 1) << output();
    expect_snapshot(1, m, f, 0);
    EXPECT_EQ(get16(entry_at(1) + 240), 0xFEFA);
    Bytes image = read_disk_file(*disk, entry_at(1));
    // The saved SP 0xFEFA less 0x4000 is image offset 0xBEFA, and the six stack bytes end just
    // below the machine's SP.
    EXPECT_EQ(Bytes(image.begin() + 0xBEFA, image.begin() + 0xBF00), plusd_stack_bytes(m));
    // The ten backspaces go back over "% complete" and leave the cursor right after the
    // three-character figure. Each new figure can then be written with three more backspaces, as
    // the final 100 below shows.
    EXPECT_NE(output().find("\nReading register data.\nCopying 'C:\\\\GAME.Z80' to 48K Snap shot :   0% "
                            "complete\b\b\b\b\b\b\b\b\b\b"),
              std::string::npos)
        << output();
    EXPECT_NE(output().find("\b\b\b100\n"), std::string::npos);
}

TEST_F(SnapshotImport, Version1DataStoredUncompressedAreCopiedAsTheyAre)
{
    Machine m = sample_machine(false, 2); // memory full of ED ED
    Bytes f = z80_v1(m, false);
    // With the compressed flag clear, the ED ED pairs in memory are plain data. Decoding them as
    // runs would change the memory, which the comparison would catch.
    ASSERT_EQ(import("GAME.Z80", f, 0), 1) << output();
    expect_snapshot(1, m, f, 0);
    // An old file's flags byte of 255 stands for 1: not compressed.
    m.r |= 0x80;
    f = z80_v1(m, false);
    // Taken literally, 255 has the compressed bit 5 set. Read as 1 it means uncompressed with bit
    // 7 of R set, and so the machine's R was given that bit above.
    f[12] = 0xFF;
    ASSERT_EQ(import("OLD.Z80", f, 0, 2), 1) << output();
    expect_snapshot(2, m, f, 0);
}

TEST_F(SnapshotImport, Pages48KArePlacedByTheirNumbers)
{
    Machine m = sample_machine(false, 3);
    m.i = 0xFE;
    m.iff = 0;
    // Page 8 belongs at 0x4000, 4 at 0x8000 and 5 at 0xC000. Both files have their blocks in a
    // different order from memory in at least one place or form, so the page number has to decide
    // the position.
    Bytes v2 = z80_v23(m, 2, {8, 4, 5});
    ASSERT_EQ(import("V2.Z80", v2, 0, 1), 1) << output();
    expect_snapshot(1, m, v2, 0);
    Bytes v3 = z80_v23(m, 3, {5, 8, 4}, true);
    ASSERT_EQ(import("V3.Z80", v3, 0, 2), 1) << output();
    expect_snapshot(2, m, v3, 0);
}

TEST_F(SnapshotImport, Version2File128KBecomesA128KSnapshot)
{
    Machine m = sample_machine(true, 4);
    m.port = 0x10;
    Bytes f = z80_v23(m, 2);
    ASSERT_EQ(import("GAME.Z80", f, 0), 1) << output();
    expect_snapshot(1, m, f, 0);
    EXPECT_EQ(read_disk_file(*disk, entry_at(1))[0], 0x10);
    EXPECT_NE(output().find("to 128K Snap shot :"), std::string::npos);
}

// A 128K .SNA: its banks in their places, the port byte first, and the
// six stack bytes (the PC with them) below the machine's SP.
TEST_F(SnapshotImport, Sna128FileBecomesA128KSnapshot)
{
    unsigned n = 1;
    // 0x8005 splits the stack bytes between banks 5 and 2, and 0xC002 between bank 2 and the paged
    // bank. Ports 0x15 and 0x02 page in a bank that is already visible lower down; such a file
    // holds that bank twice and is 16384 bytes longer.
    for (auto [port, sp] : {std::pair{0x13, 0xFF00}, {0x10, 0x8005}, {0x17, 0xC002}, {0x15, 0xFF06}, {0x02, 0x6000}}) {
        SCOPED_TRACE(port);
        Machine m = sample_machine(true, 15);
        m.port = static_cast<uint8_t>(port);
        m.sp = static_cast<uint16_t>(sp);
        Bytes f = sna_128_file(m);
        ASSERT_EQ(import("GAME.SNA", f, 1, n), 1) << output();
        expect_snapshot(n, m, f, 1);
        EXPECT_EQ(read_disk_file(*disk, entry_at(n))[0], port);
        ++n;
    }
    EXPECT_NE(output().find("to 128K Snap shot :"), std::string::npos);
}

TEST_F(SnapshotImport, StackBytesOverABankEndGoToTheNextBankOfTheAddressSpace)
{
    // Image order is not address order. With port 0x14 the PC must go to bank 4, although bank 3
    // follows bank 2 in the image. The last case keeps its six bytes inside bank 7, near the end
    // of the image.
    for (auto [port, sp] : {std::pair{0x14, 0xC002}, {0x13, 0x8005}, {0x17, 0xFF06}}) {
        new_disk();
        Machine m = sample_machine(true, 5);
        m.port = static_cast<uint8_t>(port);
        m.sp = static_cast<uint16_t>(sp);
        Bytes f = z80_v23(m, 3, {}, true);
        ASSERT_EQ(import("GAME.Z80", f, 0), 1) << output();
        expect_snapshot(1, m, f, 0);
    }
}

TEST_F(SnapshotImport, FilesMadeBySnapconvImportAsTheirMachines)
{
    if (!snapconv_available())
        GTEST_SKIP() << "snapconv not installed";
    Machine m = sample_machine(false, 6);
    write_pc_file("SRC.Z80", z80_v1(m, false));
    ASSERT_TRUE(snapconv(pc_path("SRC.Z80"), pc_path("C.Z80")));
    // The -n option asks snapconv for uncompressed data, so both forms of its version 3 blocks are
    // imported.
    ASSERT_TRUE(snapconv(pc_path("SRC.Z80"), pc_path("N.Z80"), "-n"));
    ASSERT_TRUE(snapconv(pc_path("SRC.Z80"), pc_path("S.SNA")));
    ASSERT_EQ(read_pc_file("C.Z80")[30], 54); // version 3
    unsigned n = 1;
    for (const char *name : {"C.Z80", "N.Z80"}) {
        ASSERT_EQ(import_existing(name, 0, n), 1) << name << output();
        expect_snapshot(n++, m, read_pc_file(name), 0);
    }
    ASSERT_EQ(import_existing("S.SNA", 1, n), 1) << output();
    expect_snapshot(n, m, read_pc_file("S.SNA"), 1);

    Machine k = sample_machine(true, 7);
    write_pc_file("SRC128.Z80", z80_v23(k, 2));
    ASSERT_TRUE(snapconv(pc_path("SRC128.Z80"), pc_path("K.Z80")));
    ASSERT_TRUE(snapconv(pc_path("SRC128.Z80"), pc_path("KN.Z80"), "-n"));
    for (const char *name : {"K.Z80", "KN.Z80"}) {
        // The .SNA import above left n on its own entry, so n is raised before use from here on.
        // It keeps counting on the new disk as well, where those entries are free.
        ASSERT_EQ(import_existing(name, 0, ++n), 1) << name << output();
        expect_snapshot(n, k, read_pc_file(name), 0);
    }

    // 128K .SNA files of both forms, on a new disk: the first is full.
    new_disk();
    // Bank 3 paged gives the short form of the file, bank 5 the long one.
    for (uint8_t port : {uint8_t(0x13), uint8_t(0x15)}) {
        k.port = port;
        write_pc_file("SRC128.Z80", z80_v23(k, 2));
        ASSERT_TRUE(snapconv(pc_path("SRC128.Z80"), pc_path("K.SNA")));
        ASSERT_EQ(import_existing("K.SNA", 1, ++n), 1) << output();
        expect_snapshot(n, k, read_pc_file("K.SNA"), 1);
    }
    k.port = 0x13;

    // A +3: snapconv writes the 55-byte header with port 0x1FFD.
    write_pc_file("SRCP3.Z80", z80_v3_1ffd(k, 7, 0x04));
    ASSERT_TRUE(snapconv(pc_path("SRCP3.Z80"), pc_path("P3.Z80")));
    ASSERT_EQ(read_pc_file("P3.Z80")[30], 55);
    ASSERT_EQ(import_existing("P3.Z80", 0, ++n), 1) << output();
    expect_snapshot(n, k, read_pc_file("P3.Z80"), 0);
    write_pc_file("SRCSP.Z80", z80_v3_1ffd(k, 7, 0x01));
    ASSERT_TRUE(snapconv(pc_path("SRCSP.Z80"), pc_path("SP.Z80")));
    keys(" ");
    EXPECT_EQ(import_existing("SP.Z80", 0, ++n), 0);
    EXPECT_NE(output().find("+2A/+3 special paging was on, can't convert it.\nPress any key.\n"), std::string::npos)
        << output();
    EXPECT_EQ(entry_at(n)[0], 0);
}

// The 55-byte header of version 3: a +2A/+3 whose port 0x1FFD is plain
// becomes a 128K snapshot of the same machine; one with special paging on
// is refused before a sector is written.
TEST_F(SnapshotImport, Version3With1FFDByte)
{
    // Bit 0 of port 0x1FFD turns special paging on. It is clear in 0x04, 0x00 and 0x1C, which are
    // taken whatever their other bits, and set in 0x01 and 0x05, which are refused.
    struct {
        uint8_t mode, port_1ffd;
        bool raw;
        bool taken;
    } cases[] = {
        {7, 0x04, false, true}, {13, 0x00, true, true}, {12, 0x1C, false, true},
        {7, 0x01, false, false}, {8, 0x05, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.port_1ffd));
        new_disk();
        con->clear_output();
        Machine m = sample_machine(true, 14);
        Bytes f = z80_v3_1ffd(m, c.mode, c.port_1ffd, c.raw);
        const Bytes before = disk->image();
        if (!c.taken)
            keys(" ");
        ASSERT_EQ(import("GAME.Z80", f, 0), c.taken ? 1 : 0) << output();
        if (c.taken) {
            expect_snapshot(1, m, f, 0);
            EXPECT_EQ(output().find("Press any key"), std::string::npos) << output();
        } else {
            EXPECT_NE(output().find("+2A/+3 special paging was on, can't convert it.\nPress any key.\n"),
                      std::string::npos)
                << output();
            EXPECT_FALSE(con->keys_left());
            EXPECT_TRUE(disk->image() == before);
            // Comparing images would miss a sector rewritten with the same bytes; the count of
            // writes does not.
            EXPECT_EQ(disk->writes, 0u);
        }
    }
}

TEST_F(SnapshotImport, ImportedSnapshotsExportAsTheSameMachine)
{
    if (!snapconv_available() || !tool_available("snapdump"))
        GTEST_SKIP() << "snapconv/snapdump not installed";
    for (bool is_128 : {false, true}) {
        new_disk();
        Machine m = sample_machine(is_128, 8);
        write_pc_file("SRC.Z80", is_128 ? z80_v23(m, 2) : z80_v1(m, false));
        ASSERT_TRUE(snapconv(pc_path("SRC.Z80"), pc_path("IN.Z80")));
        ASSERT_EQ(import_existing("IN.Z80", 0), 1) << output();
        vol().forget_cache();
        // Entry 1 is in the first directory sector, and export_snapshot expects that sector in the
        // volume's buffer. The cache is dropped first so that the sector comes from the disk as
        // the import left it.
        ASSERT_FALSE(vol().load_sector(0, 1));
        FILE *out = std::fopen(pc_path("OUT.Z80").c_str(), "wb");
        ASSERT_EQ(export_snapshot(vol(), 1, out, 0, progress_figure), 1) << output();
        std::fclose(out);
        auto in = snapdump(pc_path("IN.Z80")), back = snapdump(pc_path("OUT.Z80"));
        for (const char *field : {"machine", "PC", "SP", "AF", "AF'", "BC", "BC'", "DE", "DE'", "HL", "HL'", "IX",
                                  "IY", "I", "R", "IFF1", "IFF2", "IM", "ULA", "128 mem"})
            EXPECT_EQ(back[field], in[field]) << field;
        // The memory is the source's, with the six +D stack bytes below SP
        // (snapconv writes IFF1 and IFF2 as 0xFF: the stack byte is 0xFF).
        auto pages = snapdump_pages(pc_path("OUT.Z80"), pc_path("back"));
        Bytes image = plusd_image(m);
        Bytes in_file = read_pc_file("IN.Z80");
        *stack_byte(image, m, 0) = static_cast<uint8_t>(in_file[27] | in_file[28] | 4);
        std::vector<std::pair<int, size_t>> places; // page, image offset
        if (is_128) {
            for (int bank = 0; bank < 8; ++bank)
                places.push_back({bank, 1 + bank * 16384u});
        } else {
            // A 48K machine's memory is seen as banks 5, 2 and 0, in address order, and its image
            // has no port byte in front.
            places = {{5, 0}, {2, 16384}, {0, 32768}};
        }
        for (auto [page, at] : places)
            EXPECT_TRUE(pages[page] == Bytes(image.begin() + at, image.begin() + at + 16384)) << is_128 << page;
        EXPECT_EQ(pages.size(), is_128 ? 8u : 3u);
    }
}

TEST_F(SnapshotImport, InterruptStateAndR)
{
    // A flag of 1 becomes 1 | 4 = 5, 0xFF already has bit 2, and 0 stays 0. R is split in the
    // file: 0x05 with bit 0 of the flags byte set is 0x85 on the stack, while the entry keeps
    // 0x05.
    struct {
        uint8_t iff, stack;
    } cases[] = {{1, 0x05}, {0xFF, 0xFF}, {0, 0}};
    unsigned n = 1;
    for (auto c : cases) {
        Machine m = sample_machine(false, 9);
        Bytes f = z80_v1(m, true);
        f[27] = f[28] = c.iff;
        f[11] = 0x05;
        f[12] |= 1;
        ASSERT_EQ(import("GAME.Z80", f, 0, n), 1) << output();
        const uint8_t *e = entry_at(n++);
        Bytes image = read_disk_file(*disk, e);
        uint32_t x = get16(e + 240) - 0x4000u;
        EXPECT_EQ(image[x], c.stack);
        EXPECT_EQ(image[x + 1], 0x85);
        EXPECT_EQ(e[238], 0x05);
    }
}

// Hardware modes of versions 2 and 3: refused with a message, or 128K.
struct Mode {
    int version, mode;
    const char *message; // nullptr: a 128K snapshot
};

class HardwareModes : public SnapshotImport, public ::testing::WithParamInterface<Mode> {};

TEST_P(HardwareModes, AreRefusedOrTaken)
{
    const Mode &c = GetParam();
    Machine m = sample_machine(true, 10);
    Bytes f = z80_v23(m, c.version, {}, c.version == 3);
    // The file is a sound 128K one apart from this byte, so the hardware mode alone decides
    // whether it is taken.
    f[34] = static_cast<uint8_t>(c.mode);
    keys(" ");
    ASSERT_EQ(import("GAME.Z80", f, 0), c.message ? 0 : 1) << output();
    if (c.message) {
        EXPECT_NE(output().find(c.message), std::string::npos) << output();
        EXPECT_EQ(entry_at(1)[0], 0);
    } else {
        expect_snapshot(1, m, f, 0);
        // The key was queued for both outcomes. Still having it here shows that a mode that is
        // taken brings up no prompt.
        EXPECT_TRUE(con->keys_left());
    }
}

const char IF1[] = "Interface-1 ROM was paged in, can't convert it.\nPress any key.\n";
const char SAMRAM[] = "SAMRAM was paged in, can't convert it.\nPress any key.\n";
const char MGT[] = "MGT ROM was paged in. Can't convert it.\nPress any key.\n";

// The same number can mean different machines in the two versions: mode 3 is a 128K in version 2
// but an MGT ROM in version 3, and mode 4 is refused in version 2 but taken in version 3. The
// importer must therefore know the version before it reads the mode.
INSTANTIATE_TEST_SUITE_P(Modes, HardwareModes,
                         ::testing::Values(Mode{2, 1, IF1}, Mode{2, 2, SAMRAM}, Mode{2, 3, nullptr}, Mode{2, 4, IF1},
                                           Mode{2, 5, nullptr}, Mode{2, 6, nullptr}, Mode{2, 7, nullptr},
                                           Mode{3, 1, IF1}, Mode{3, 2, SAMRAM}, Mode{3, 3, MGT}, Mode{3, 4, nullptr},
                                           Mode{3, 5, IF1}, Mode{3, 6, MGT}, Mode{3, 7, nullptr}, Mode{3, 8, nullptr},
                                           Mode{3, 9, nullptr}, Mode{3, 12, nullptr}, Mode{3, 13, nullptr}),
                         [](const auto &test_param) {
                             return "v" + std::to_string(test_param.param.version) + "mode" + std::to_string(test_param.param.mode);
                         });

TEST_F(SnapshotImport, StackBytesGoIntoTheNewFileAroundOtherFiles)
{
    // An erased file leaves a five-sector gap below another file. Saved
    // SP 2 bytes before the end of the new file's fifth sector splits the
    // four .SNA stack bytes over the gap's last sector and the first one
    // after the other file.
    put_disk_file(*disk, 3, 4, "GAP", Bytes(5 * 510, 1));
    put_disk_file(*disk, 4, 4, "OTHER", Bytes(7 * 510, 2));
    entry_at(3)[0] = 0;
    Bytes other_before = read_disk_file(*disk, entry_at(4));
    Machine m = sample_machine(false, 11);
    // The saved SP is 6 less than this, image offset 2548, which is 4 * 510 + 508: byte 508 of the
    // fifth sector. Two bytes fit there, and the next two open the sixth sector, at track 5,
    // sector 3.
    m.sp = static_cast<uint16_t>(0x4000 + 5 * 510 - 2 + 6);
    Bytes f = sna_file(m);
    ASSERT_EQ(import("game.sna", f, 1), 1) << output();
    expect_snapshot(1, m, f, 1);
    EXPECT_EQ(read_disk_file(*disk, entry_at(4)), other_before);
    EXPECT_EQ(entry_at(1)[14], 1);
    uint8_t *last_of_gap = disk->sector_data(4, 5), *after = disk->sector_data(5, 3);
    EXPECT_EQ(last_of_gap[508], f[19]);
    EXPECT_EQ(last_of_gap[509], f[20]);
    EXPECT_EQ(after[0], f[21]);
    EXPECT_EQ(after[1], f[22]);
}

// Damaged and hostile files: a message, no entry, the other file intact.
struct Hostile {
    const char *what;
    uint8_t snap_type;
    // A function and not the bytes themselves, so that a file is built when its case runs and not
    // when the table is set up.
    std::function<Bytes()> make;
    const char *message;
};

Machine m48() { return sample_machine(false, 12); }
Machine m128() { return sample_machine(true, 13); }

const char END_OF_FILE[] = "\nEnd of file.\nPress any key.\n";
const char PAGES[] = "\ncompression data is corrupt.\nPress any key.\n";
const char SP_CORRUPT[] = "\nStack Pointer is corrupt!\nPress any key\n";

// Blocks are counted from 0 by z80_block_at, which gives the offset of a block's length; the page
// number is 2 bytes on and the data 3. A cut or a changed byte is placed from there, and the rest
// of the file stays valid, so the message must come from that one defect.
const Hostile hostile_files[] = {
    {"header of 10 bytes", 0, [] { return cut(z80_v1(m48(), true), 10); }, "End of file.\nPress any key.\n"},
    {"additional header cut", 0, [] { return cut(z80_v23(m48(), 3), 40); }, "End of file.\nPress any key.\n"},
    {"additional length 30", 0,
     [] {
         // The additional headers the tests import are 23, 54 or 55 bytes long; 30 is none of
         // these.
         Bytes f = z80_v23(m48(), 2);
         f[30] = 30;
         return f;
     },
     "Cannot handle this .Z80 file.\nPress any key.\n"},
    {"version 1 data cut", 0, [] { return cut(z80_v1(m48(), true), 20000); }, "Compressed data is corrupt!"},
    {"version 1 raw data cut", 0, [] { return cut(z80_v1(m48(), false), 40000); }, END_OF_FILE},
    {"128K cut in the fifth page", 0,
     [] {
         Bytes f = z80_v23(m128(), 2);
         return cut(f, z80_block_at(f, 4) + 100);
     },
     END_OF_FILE},
    {"128K cut before a page byte", 0,
     [] {
         Bytes f = z80_v23(m128(), 2);
         return cut(f, z80_block_at(f, 2) + 2);
     },
     END_OF_FILE},
    {"128K second page numbered 5", 0,
     [] {
         Bytes f = z80_v23(m128(), 2);
         f[z80_block_at(f, 1) + 2] = 5;
         return f;
     },
     PAGES},
    {"48K page repeated", 0, [] { return z80_v23(m48(), 3, {4, 4, 5}); }, PAGES},
    {"48K page unknown", 0, [] { return z80_v23(m48(), 3, {4, 5, 0}); }, PAGES},
    {"48K page missing: only two blocks", 0,
     [] {
         Bytes f = z80_v23(m48(), 3);
         return cut(f, z80_block_at(f, 2));
     },
     END_OF_FILE},
    {"block one byte short", 0,
     [] {
         Bytes f = z80_v23(m48(), 2);
         // One byte of the data now falls outside the block, so the page comes out short.
         put16(&f[z80_block_at(f, 0)], get16(&f[z80_block_at(f, 0)]) - 1);
         return f;
     },
     "Compressed data is corrupt!"},
    {"block length 0", 0,
     [] {
         Bytes f = z80_v23(m48(), 2);
         put16(&f[z80_block_at(f, 1)], 0);
         return f;
     },
     "Compressed data is corrupt!0\n"},
    {"block length far too long", 0,
     [] {
         Bytes f = z80_v23(m128(), 2);
         // 0xFFFF is the mark of an uncompressed page, so 0xFFFE is the largest value that still
         // counts as a compressed length.
         put16(&f[z80_block_at(f, 0)], 0xFFFE);
         return f;
     },
     "Compressed data is corrupt!"},
    {"version 3 raw block cut", 0,
     [] {
         Bytes f = z80_v23(m48(), 3, {4, 5, 8}, true);
         return cut(f, z80_block_at(f, 2) + 1000);
     },
     END_OF_FILE},
    {"run past the page", 0,
     [] {
         Machine m = m48();
         Bytes f = z80_v23(m, 2, {8});
         Bytes block = {0xED, 0xED, 0xFF, 0x00};
         f.resize(z80_block_at(f, 0));
         // After 64 runs 16320 bytes of the page are filled. The 65th run would reach 16575, which
         // is 191 past the end of the page, and must not be written there.
         f.insert(f.end(), {0x04, 0x01, 0x04}); // 260 bytes: 65 runs of 255
         for (int k = 0; k < 65; ++k)
             f.insert(f.end(), block.begin(), block.end());
         return f;
     },
     "Compressed data is corrupt!"},
    {".SNA header cut", 1, [] { return cut(sna_file(m48()), 20); }, END_OF_FILE},
    {".SNA memory cut", 1, [] { return cut(sna_file(m48()), 30000); }, END_OF_FILE},
    {".SNA a byte short of a 128K one", 1,
     [] {
         Bytes f = sna_file(m48());
         // The short 128K form has 131103 bytes, so this length fits neither that nor the 49179 of
         // a 48K file.
         f.resize(131102, 0);
         return f;
     },
     "Cannot handle this .SNA file.\nPress any key.\n"},
    {".SNA 128K, bank 5 paged in the short form", 1,
     [] {
         Machine k = m128();
         k.port = 0x13;
         Bytes f = sna_128_file(k);
         // The port is changed after the file was built with bank 3 paged. Its length now
         // contradicts the port, because bank 5 paged calls for the long form.
         f[sna::PORT_7FFD] = 0x15;
         return f;
     },
     "Cannot handle this .SNA file.\nPress any key.\n"},
    {".SNA 128K, TR-DOS paged in", 1, [] { return sna_128_file(m128(), 1); },
     "TR-DOS ROM was paged in, can't convert it.\nPress any key.\n"},
    {".SNA 128K, saved SP below 0x4000", 1,
     [] {
         Bytes f = sna_128_file(m128());
         // A 128K .SNA has its PC in a separate field, so the SP here is the machine's and the
         // saved SP is 0x4004 - 6 = 0x3FFE.
         put16(&f[23], 0x4004);
         return f;
     },
     SP_CORRUPT},
    {".SNA SP 0x4002", 1,
     [] {
         Bytes f = sna_file(m48());
         // In a 48K .SNA the PC is already on the stack, so the saved SP is 4 less than this one:
         // 0x3FFE, just below the RAM.
         put16(&f[23], 0x4002);
         return f;
     },
     SP_CORRUPT},
    {".Z80 SP 0x0010: saved SP below 0x4000", 0,
     [] {
         Bytes f = z80_v1(m48(), true);
         put16(&f[8], 0x0010);
         return f;
     },
     SP_CORRUPT},
    {"128K saved SP below 0x4000", 0,
     [] {
         Bytes f = z80_v23(m128(), 2);
         put16(&f[8], 0x2000);
         return f;
     },
     SP_CORRUPT},
    {"stack bytes past 0xFFFF", 0,
     [] {
         Bytes f = z80_v1(m48(), true);
         // 2 - 6 wraps to 0xFFFC, and six bytes from there would run two past 0xFFFF.
         put16(&f[8], 0x0002);
         return f;
     },
     SP_CORRUPT},
    {"empty file", 0, [] { return Bytes(); }, "End of file.\nPress any key.\n"},
};

class HostileFiles : public SnapshotImport, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileFiles, GiveAMessageAndLeaveNoEntry)
{
    const Hostile &c = GetParam();
    put_disk_file(*disk, 2, 4, "OTHER", sample_memory(20000, 99));
    Bytes other = read_disk_file(*disk, entry_at(2));
    // Entries 1 and 2 share one directory sector, so a careless write of the first could harm the
    // second. Both are kept to be compared afterwards.
    Bytes other_entry(entry_at(2), entry_at(2) + 256);
    Bytes free_entry(entry_at(1), entry_at(1) + 256);
    keys(" ");
    EXPECT_EQ(import(c.snap_type ? "GAME.SNA" : "GAME.Z80", c.make(), c.snap_type), 0) << c.what;
    EXPECT_NE(output().find(c.message), std::string::npos) << c.what << "\n" << output();
    EXPECT_FALSE(con->keys_left()) << c.what;
    EXPECT_EQ(Bytes(entry_at(1), entry_at(1) + 256), free_entry) << c.what;
    EXPECT_EQ(Bytes(entry_at(2), entry_at(2) + 256), other_entry) << c.what;
    EXPECT_EQ(read_disk_file(*disk, entry_at(2)), other) << c.what;
}

// The cases are named by index, since googletest does not accept the spaces and dots of the
// descriptions in a test name.
INSTANTIATE_TEST_SUITE_P(Damaged, HostileFiles, ::testing::ValuesIn(hostile_files),
                         [](const auto &test_param) { return "case" + std::to_string(test_param.index); });

TEST_F(SnapshotImport, PageThatDecodesTo16383BytesShowsTheCount)
{
    Machine m = m48();
    Bytes f = z80_v23(m, 2, {8});
    f.resize(z80_block_at(f, 0));
    // A block of length 8 for page 8: two runs of 255 bytes, 510 in all. The message must show
    // that count.
    f.insert(f.end(), {0x08, 0x00, 0x08, 0xED, 0xED, 0xFF, 0x00, 0xED, 0xED, 0xFF, 0x01});
    keys(" ");
    // 510 bytes only: the rest of the page is missing.
    EXPECT_EQ(import("GAME.Z80", f, 0), 0);
    EXPECT_NE(output().find("Compressed data is corrupt!510\nPress any key.\n"), std::string::npos) << output();
    con->clear_output();
    // One byte less than a page, the nearest miss there is.
    Bytes page(16383, 7);
    Bytes g = z80_v23(m, 2, {8});
    g.resize(z80_block_at(g, 0));
    Bytes c = test_encode(page.data(), page.size());
    g.insert(g.end(), {static_cast<uint8_t>(c.size()), static_cast<uint8_t>(c.size() >> 8), 8});
    g.insert(g.end(), c.begin(), c.end());
    keys(" ");
    EXPECT_EQ(import("GAME.Z80", g, 0), 0);
    EXPECT_NE(output().find("Compressed data is corrupt!16383\nPress any key.\n"), std::string::npos) << output();
    EXPECT_EQ(entry_at(1)[0], 0);
}

TEST_F(SnapshotImport, FullDiskStopsTheCommand)
{
    // The disk has 1560 sectors for files. The big file leaves 50 of them, too few for the 97 of a
    // 48K snapshot, and this stops the command with -1 where a bad file would give 0.
    put_disk_file(*disk, 2, 4, "BIG", Bytes((1560 - 50) * 510, 3));
    Bytes big = read_disk_file(*disk, entry_at(2));
    keys(" ");
    EXPECT_EQ(import("GAME.Z80", z80_v1(m48(), true), 0), -1);
    EXPECT_NE(output().find("\nDisk is full.\nPress any key."), std::string::npos) << output();
    EXPECT_EQ(entry_at(1)[0], 0);
    EXPECT_EQ(read_disk_file(*disk, entry_at(2)), big);
}

TEST_F(SnapshotImport, DiskErrorAtTheLastWriteLeavesTheReplacedFileWhole)
{
    // The snapshot replaces GAME in GAME's own entry, as it does when the
    // directory has no free one. A first run counts the accesses; the
    // second fails the last one, the write of the entry: nothing is
    // written after it, so the old file stays as it was.
    const Bytes old_data(3 * 510, 5);
    auto old_disk = [&] {
        new_disk();
        put_disk_file(*disk, 1, 4, "GAME", old_data);
    };
    Bytes f = z80_v1(m48(), true);
    old_disk();
    const Bytes old_entry(entry_at(1), entry_at(1) + 256);
    ASSERT_EQ(import("GAME.Z80", f, 0), 1);
    // Both runs start from the same new disk and the same file, so they make the same accesses in
    // the same order, and the count of the first is the number of the last access in the second.
    unsigned accesses = disk->accesses;
    old_disk();
    disk->fail_at(accesses, STATUS_BAD_SECTOR);
    keys(" ");
    EXPECT_EQ(import("GAME.Z80", f, 0), -1);
    EXPECT_NE(output().find("is corrupt."), std::string::npos) << output();
    EXPECT_EQ(Bytes(entry_at(1), entry_at(1) + 256), old_entry);
    EXPECT_EQ(read_disk_file(*disk, entry_at(1)), old_data);
}

TEST_F(SnapshotImport, DiskErrorWhileWritingMemoryStopsTheCommand)
{
    // The snapshot needs 97 sectors, so the 30th access fails well before its memory is written.
    // The entry is written last and must still be free.
    disk->fail_at(30, STATUS_BAD_SECTOR);
    keys(" ");
    EXPECT_EQ(import("GAME.Z80", z80_v1(m48(), true), 0), -1);
    EXPECT_EQ(entry_at(1)[0], 0);
}

// A refused file writes no sector: the erased file in the first free
// sectors can still be undeleted, and the disk is as it was.
TEST_F(SnapshotImport, RefusedFileWritesNoSector)
{
    // Several of these faults are in the eighth and last page, or show only when the stack bytes
    // are placed. The importer has to go through the whole file before its first write, or sectors
    // would already be changed when it refuses.
    struct {
        const char *what;
        uint8_t snap_type;
        std::function<Bytes()> make;
    } cases[] = {
        {"128K, last page corrupt", 0,
         [] {
             Bytes f = z80_v23(m128(), 2);
             put16(&f[z80_block_at(f, 7)], get16(&f[z80_block_at(f, 7)]) - 1);
             return f;
         }},
        {"128K, last page numbered 3", 0,
         [] {
             Bytes f = z80_v23(m128(), 3);
             f[z80_block_at(f, 7) + 2] = 3;
             return f;
         }},
        {"128K, cut in the last page", 0,
         [] {
             Bytes f = z80_v23(m128(), 2);
             return cut(f, f.size() - 10);
         }},
        {".Z80 stack pointer corrupt", 0,
         [] {
             Bytes f = z80_v1(m48(), true);
             put16(&f[8], 0x0010);
             return f;
         }},
        {"128K stack pointer corrupt", 0,
         [] {
             Bytes f = z80_v23(m128(), 2);
             put16(&f[8], 0x2000);
             return f;
         }},
        {".SNA stack pointer corrupt", 1,
         [] {
             Bytes f = sna_file(m48());
             put16(&f[23], 0x4002);
             return f;
         }},
        {"128K .SNA stack pointer corrupt", 1,
         [] {
             Bytes f = sna_128_file(m128());
             put16(&f[23], 0x0100);
             return f;
         }},
        {"128K .SNA, TR-DOS paged in", 1, [] { return sna_128_file(m128(), 1); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        new_disk();
        // These 30000 bytes take the first 59 free sectors, and erasing the entry frees them
        // again. They are the ones a new file would use first, so an early write would show in the
        // image.
        put_disk_file(*disk, 3, 4, "ERASED", sample_memory(30000, 98));
        entry_at(3)[0] = 0;
        const Bytes before = disk->image();
        keys(" ");
        EXPECT_EQ(import(c.snap_type ? "GAME.SNA" : "GAME.Z80", c.make(), c.snap_type), 0);
        EXPECT_FALSE(con->keys_left());
        EXPECT_TRUE(disk->image() == before);
        EXPECT_EQ(disk->writes, 0u);
    }
}

} // namespace
