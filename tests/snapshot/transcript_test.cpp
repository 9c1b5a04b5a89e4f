// What the snapshot copies print, figure by figure: the export's pre-scan
// and copy passes, and the import's lines from "Reading register data."
// to "100".
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/chain.h"
#include "menus/menu_interaction.h"
#include "menus/snapshot_lines.h"
#include "ops/snapshot_export.h"
#include "ops/snapshot_import.h"
#include "support/snapshot_fixture.h"
#include "support/scenario.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string figure(unsigned percent)
{
    char b[8];
    std::snprintf(b, sizeof b, "\b\b\b%3u", percent);
    return b;
}

// The image offset of a RAM address in the machine's +D/DISCiPLE image.
uint32_t image_offset(const Machine &m, uint32_t address)
{
    if (!m.is_128)
        return address - 0x4000;
    unsigned bank = address < 0x8000 ? 5 : address < 0xC000 ? 2 : (m.port & 7u);
    return 1 + bank * 16384 + (address & 0x3FFF);
}

class SnapshotTranscript : public Scenario {
protected:
    int import(const std::string &name, const Bytes &bytes, uint8_t snap_type)
    {
        write_pc_file(name, bytes);
        build_disk_FAT(*disk, vol());
        FILE *in = std::fopen(pc_path(name).c_str(), "rb");
        EXPECT_NE(in, nullptr);
        Target target;
        target.entry = target.free_entry = 1;
        const StoreResult r = import_snapshot(vol(), target, "GAME      ", in, snap_type ? PcKind::Sna : PcKind::Z80,
                                              snapshot_import_lines("C:\\\\" + std::string(name)));
        const int rc = r == StoreResult::Stored ? 1 : r == StoreResult::NotStored ? 0 : -1;
        std::fclose(in);
        return rc;
    }

    int export_machine(const Machine &m, uint8_t snap_type)
    {
        put_plusd_snapshot(*disk, 1, m);
        return export_machine_as_it_is(snap_type);
    }

    // Exports the snapshot in entry 1 as the disk holds it.
    int export_machine_as_it_is(uint8_t snap_type)
    {
        vol().forget_cache();
        EXPECT_FALSE(vol().load_sector(0, 1));
        FILE *out = std::fopen(pc_path("OUT").c_str(), "wb");
        EXPECT_NE(out, nullptr);
        int rc = export_snapshot(vol(), 1, out, snap_type, progress_figure);
        std::fclose(out);
        return rc;
    }

    // The export's figures: one for each sector the pre-scan reads, up to
    // the one that holds the last of the border byte and the stack bytes
    // (100 x the bytes read so far / the total of both passes), then one for
    // each further sector of the copy.
    static std::string export_figures(const Machine &m)
    {
        const uint32_t image_len = m.is_128 ? 131073 : 49152;
        uint32_t furthest = image_offset(m, 0x5C48);
        for (int k = 0; k < 6; ++k)
            furthest = std::max(furthest, image_offset(m, static_cast<uint16_t>(m.sp - 6 + k)));
        const uint32_t total = image_len + (furthest + 509) / 510 * 510;
        std::string s;
        for (uint32_t d = 0; d <= furthest / 510; ++d)
            s += figure((d + 1) * 51000 / total);
        // Bytes still to read when the copy reaches sector k (a 128K
        // image's port byte, in the header already, is not read again).
        for (uint32_t k = 1; k * 510 < image_len; ++k)
            s += figure(percent_done(total, image_len - k * 510));
        return s;
    }

    // The import's lines: the copy's figure after each sector but the last.
    static std::string import_lines(const std::string &name, bool is_128)
    {
        const uint32_t image_len = is_128 ? 131073 : 49152;
        std::string s = "\nReading register data.\nCopying 'C:\\\\" + name + "' to " + (is_128 ? "128" : "48") +
                        "K Snap shot :   0% complete" + std::string(10, '\b');
        for (uint32_t k = 1; k * 510 < image_len; ++k)
            s += figure(percent_done(image_len, image_len - k * 510));
        return s + "\b\b\b100\n";
    }
};

TEST_F(SnapshotTranscript, ExportPrintsThePreScanThenTheCopy)
{
    struct {
        const char *what;
        bool is_128;
        uint8_t snap_type;
        uint16_t sp;
    } cases[] = {
        {"48K to .Z80, stack near the end", false, 0, 0xFF00},
        {"48K to .SNA, stack near the start", false, 1, 0x4100},
        {"128K to .Z80, border byte last", true, 0, 0xFF00},
        {"128K to .Z80, stack in bank 2", true, 0, 0xA000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        new_disk();
        con->clear_output();
        Machine m = sample_machine(c.is_128, 21);
        m.sp = c.sp;
        ASSERT_EQ(export_machine(m, c.snap_type), 1) << output();
        EXPECT_EQ(output(), export_figures(m));
    }
}

TEST_F(SnapshotTranscript, ImportPrintsItsLinesAndAFigureForEachSector)
{
    Machine m48 = sample_machine(false, 22), m128 = sample_machine(true, 23);
    struct {
        const char *name;
        Bytes file;
        uint8_t snap_type;
        bool is_128;
    } cases[] = {
        {"GAME.Z80", z80_v1(m48, true), 0, false},
        {"V3.Z80", z80_v23(m48, 3), 0, false},
        {"game.sna", sna_file(m48), 1, false},
        {"BIG.Z80", z80_v23(m128, 2), 0, true},
        {"BIG.SNA", sna_128_file(m128), 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        new_disk();
        con->clear_output();
        import(c.name, c.file, c.snap_type);
        EXPECT_EQ(output(), import_lines(c.name, c.is_128));
        EXPECT_NE(entry_at(1)[0], 0);
    }
}

// A snapshot without its register data: at once when the saved SP is out
// of RAM, after the figures of the sectors the entry has otherwise.
TEST_F(SnapshotTranscript, ExportWithoutRegisterDataEndsWithItsMessage)
{
    const std::string message = "\nCould not retreive vital Register data.\nPress any key.\n";
    Machine m = sample_machine(false, 25);
    uint8_t *e = put_plusd_snapshot(*disk, 1, m);
    put16(e + 240, 0x3FFF);
    keys(" ");
    EXPECT_EQ(export_machine_as_it_is(0), 0);
    EXPECT_EQ(output(), message);

    new_disk();
    con->clear_output();
    e = put_plusd_snapshot(*disk, 1, m);
    set_entry_sectors(e, 50);
    keys(" ");
    EXPECT_EQ(export_machine_as_it_is(0), 0);
    // The stack bytes lie in sector 95: the total counts 96 sectors more.
    std::string expected;
    for (uint32_t d = 0; d < 50; ++d)
        expected += figure((d + 1) * 51000 / (49152 + 96 * 510));
    EXPECT_EQ(output(), expected + message);
}

// Every refusal comes before the first sector is written: the message
// follows the header's line or the "Copying" line at once, also for a
// fault in the last page or in the stack pointer.
TEST_F(SnapshotTranscript, RefusalsFollowTheirLine)
{
    Machine m48 = sample_machine(false, 24);
    auto with = [](Bytes f, size_t at, uint8_t value) {
        f[at] = value;
        return f;
    };
    // A version 1 file whose data are one run of 10 bytes.
    auto cut_to_run = [](Bytes f) {
        f.resize(30);
        f.insert(f.end(), {0xED, 0xED, 10, 0x41});
        return f;
    };
    const std::string reading = "\nReading register data.\n";
    auto copying_to = [&reading](const char *name, const char *k) {
        return reading + "Copying 'C:\\\\" + name + "' to " + k + "K Snap shot :   0% complete" + std::string(10, '\b');
    };
    const std::string copying = copying_to("GAME.Z80", "48");
    const char SP_CORRUPT[] = "\nStack Pointer is corrupt!\nPress any key\n";
    Machine m128 = sample_machine(true, 26);
    Bytes last_page_short = z80_v23(m128, 2);
    const size_t last = z80_block_at(last_page_short, 7);
    put16(&last_page_short[last], get16(&last_page_short[last]) - 1);
    Bytes z80_sp = z80_v1(m48, true), sna_sp = sna_file(m48);
    put16(&z80_sp[8], 0x0010);
    put16(&sna_sp[23], 0x4002);
    Machine m128_5 = m128;
    m128_5.port = 0x15;
    Bytes sna_128_sp = sna_128_file(m128);
    put16(&sna_128_sp[23], 0x2000);
    struct {
        const char *what;
        Bytes file;
        uint8_t snap_type;
        std::string transcript;
    } cases[] = {
        {"header cut", cut(z80_v1(m48, true), 29), 0, reading + "End of file.\nPress any key.\n"},
        {"additional length 30", with(z80_v23(m48, 2), 30, 30), 0,
         reading + "Cannot handle this .Z80 file.\nPress any key.\n"},
        {"SamRam", with(z80_v23(m48, 3), 34, 2), 0, reading + "SAMRAM was paged in, can't convert it.\nPress any key.\n"},
        {"+3 special paging", z80_v3_1ffd(m128, 7, 0x01), 0,
         reading + "+2A/+3 special paging was on, can't convert it.\nPress any key.\n"},
        {".SNA header cut", cut(sna_file(m48), 26), 1, reading + "\nEnd of file.\nPress any key.\n"},
        {".SNA too long", Bytes(49180, 0), 1, reading + "Cannot handle this .SNA file.\nPress any key.\n"},
        {"48K page unknown", z80_v23(m48, 2, {4, 5, 0}), 0,
         copying + "\ncompression data is corrupt.\nPress any key.\n"},
        {"128K, last page one byte short", last_page_short, 0, copying_to("GAME.Z80", "128") + "Compressed data is corrupt!16383\nPress any key.\n"},
        {".Z80 stack pointer corrupt", z80_sp, 0, copying + SP_CORRUPT},
        {".SNA stack pointer corrupt", sna_sp, 1, copying_to("GAME.SNA", "48") + SP_CORRUPT},
        {"128K .SNA stack pointer corrupt", sna_128_sp, 1, copying_to("GAME.SNA", "128") + SP_CORRUPT},
        {"128K .SNA, TR-DOS paged in", sna_128_file(m128, 1), 1,
         reading + "TR-DOS ROM was paged in, can't convert it.\nPress any key.\n"},
        {"128K .SNA, long form with bank 0 paged", with(sna_128_file(m128_5), 49181, 0x10), 1,
         reading + "Cannot handle this .SNA file.\nPress any key.\n"},
        {"version 1 data of 10 bytes", cut_to_run(z80_v1(m48, true)), 0,
         copying + "Compressed data is corrupt!10\nPress any key.\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        new_disk();
        con->clear_output();
        keys(" ");
        EXPECT_EQ(import(c.snap_type ? "GAME.SNA" : "GAME.Z80", c.file, c.snap_type), 0);
        EXPECT_EQ(output(), c.transcript);
        EXPECT_FALSE(con->keys_left());
    }
}

} // namespace
