// The test's own .Z80 and .SNA writers, checked against snapdump: the
// files the import tests feed in hold the machine states they claim.
#include "support/snapshot_fixture.h"
#include "support/scenario.h"

namespace {

// Compares files made by the fixture's own writers with what snapdump reads from them. Without the
// tool there is nothing to compare with, so SetUp skips the test before its body runs.
class SnapshotFixture : public Scenario {
protected:
    void SetUp() override
    {
        Scenario::SetUp();
        if (!tool_available("snapdump"))
            GTEST_SKIP() << "snapdump is not installed";
    }

    // `machine`: what snapdump calls it, when the file does not say (a
    // 128K .SNA file).
    void expect_state(const std::string &name, const Machine &m, bool pc_on_stack = false,
                      const char *machine = nullptr)
    {
        auto f = snapdump(pc_path(name));
        EXPECT_EQ(f["machine"], machine ? machine : m.is_128 ? "Spectrum 128K" : "Spectrum 48K") << name;
        EXPECT_EQ(f["PC"], hex16(m.pc)) << name;
        EXPECT_EQ(f["SP"], hex16(m.sp)) << name;
        EXPECT_EQ(f["AF"], hex16(m.a << 8 | m.f)) << name;
        EXPECT_EQ(f["AF'"], hex16(m.a_alt << 8 | m.f_alt)) << name;
        EXPECT_EQ(f["BC"], hex16(m.bc)) << name;
        EXPECT_EQ(f["HL'"], hex16(m.hl_alt)) << name;
        EXPECT_EQ(f["IY"], hex16(m.iy)) << name;
        EXPECT_EQ(f["I"], hex8(m.i)) << name;
        EXPECT_EQ(f["R"], hex8(m.r)) << name;
        EXPECT_EQ(f["IFF1"], std::to_string(m.iff)) << name;
        EXPECT_EQ(f["IM"], std::to_string(m.im())) << name;
        EXPECT_EQ(f["ULA"], "0" + std::to_string(m.border)) << name;
        auto pages = snapdump_pages(pc_path(name), pc_path("pages-" + name));
        Machine expected = m;
        // A 48K .SNA file has no field for the PC and keeps it in the two bytes below SP. The
        // expected memory gets the same change: PC 0x8001 puts 0x01 at SP - 2 and 0x80 at SP - 1.
        if (pc_on_stack) {
            ram_at(expected, static_cast<uint16_t>(m.sp - 2)) = static_cast<uint8_t>(m.pc);
            ram_at(expected, static_cast<uint16_t>(m.sp - 1)) = static_cast<uint8_t>(m.pc >> 8);
        }
        if (m.is_128) {
            for (int bank = 0; bank < 8; ++bank)
                EXPECT_EQ(pages[bank], std::vector<uint8_t>(expected.ram.begin() + bank * 16384,
                                                             expected.ram.begin() + (bank + 1) * 16384))
                    << name << " bank " << bank;
        } else {
            // Bank number and offset in the 48K memory: bank 5 is at 0x4000, bank 2 at 0x8000 and
            // bank 0 at 0xC000.
            const int page_at[3][2] = {{5, 0}, {2, 16384}, {0, 32768}};
            for (auto [page, at] : page_at)
                EXPECT_EQ(pages[page],
                          std::vector<uint8_t>(expected.ram.begin() + at, expected.ram.begin() + at + 16384))
                    << name << " page " << page;
        }
    }
};

TEST_F(SnapshotFixture, Version1FilesHoldTheMachine)
{
    Machine m = sample_machine(false, 3);
    write_pc_file("C.Z80", z80_v1(m, true));
    write_pc_file("RAW.Z80", z80_v1(m, false));
    expect_state("C.Z80", m);
    expect_state("RAW.Z80", m);
}

// The page list sets the order of the blocks in the file. In 48K files page 8 is the memory at
// 0x4000, page 4 that at 0x8000 and page 5 that at 0xC000, so the two orders show that a block is
// placed by its number. The last argument stores the blocks uncompressed.
TEST_F(SnapshotFixture, Version2And3FilesHoldTheMachine)
{
    Machine m = sample_machine(false, 4);
    m.i = 0xFE;
    m.iff = 0;
    m.border = 6;
    write_pc_file("V2.Z80", z80_v23(m, 2, {8, 4, 5}));
    write_pc_file("V3.Z80", z80_v23(m, 3, {5, 8, 4}, true));
    expect_state("V2.Z80", m);
    expect_state("V3.Z80", m);
    Machine k = sample_machine(true, 5);
    write_pc_file("K2.Z80", z80_v23(k, 2));
    write_pc_file("K3.Z80", z80_v23(k, 3, {}, true));
    expect_state("K2.Z80", k);
    expect_state("K3.Z80", k);
}

TEST_F(SnapshotFixture, SnaFileHoldsTheMachine)
{
    Machine m = sample_machine(false, 6);
    write_pc_file("S.SNA", sna_file(m));
    expect_state("S.SNA", m, true);
}

// The 128K form has its own PC field after the first 48K, so the stack bytes stay as they were.
TEST_F(SnapshotFixture, Sna128FilesHoldTheMachine)
{
    Machine m = sample_machine(true, 7);
    write_pc_file("K.SNA", sna_128_file(m));
    expect_state("K.SNA", m, false, "Pentagon 128K");
    // The first 48K of the file hold banks 5, 2 and the paged one. When the paged bank is 5 or 2
    // it is there twice, so six banks follow instead of five and the file is 16384 bytes longer.
    m.port = 0x15; // the long form
    write_pc_file("L.SNA", sna_128_file(m));
    expect_state("L.SNA", m, false, "Pentagon 128K");
}

} // namespace
