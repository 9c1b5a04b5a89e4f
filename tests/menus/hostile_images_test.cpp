// Hostile .dsk files (each a byte away from a sound image, and each once
// made libdsk overrun its buffers or write without end): refused with the
// field named at start and when put in by F2, with no file written.
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/diskette.h"
#include "program_run.h"
#include "menus/shell.h"
#include "support/scenario.h"

namespace {

// Feeds damaged .dsk images to the program by both ways in and expects the same refusal text from
// each. One table pairs a fixture's name with the end of its message, and unpack() writes the
// image where the test wants it. HostileAtStart runs the program as a separate process and checks
// status, streams and files. HostileByF2 drives the menu in process and checks the notices and the
// disk in drive A:.
struct Hostile {
    const char *name;
    const char *problem;
};
// The data lengths differ from the wanted 512 (0x0200) in a single byte: 647 is 0x0287 and 62976
// is 0xF600.
const Hostile HOSTILE[] = {
    {"dsk_endless_write", "cylinder 24 head 1: sector information 3: size code is 152, not 2"},
    {"dsk_heap_overflow", "cylinder 5 head 0: sector information 7: data length is 647, not 512"},
    {"dsk_segv", "cylinder 3 head 0: sector information 5: data length is 62976, not 512"},
};

// Unpacks a fixture (the tests run in the source tree's top directory).
void unpack(const Hostile &h, const std::string &to)
{
    // A failed ASSERT returns from this helper only, which is why it is void; the calling test
    // carries on.
    ASSERT_EQ(std::system(("gzip -dc tests/fixtures/hostile-dsk/" + std::string(h.name) + ".dsk.gz > '" + to + "'").c_str()), 0);
}

class HostileAtStart : public ProgramRun {};

TEST_F(HostileAtStart, EachIsRefusedInEitherDriveWithOneLineAndNoFileWritten)
{
    make("good.mgt", 819200);
    for (const auto &h : HOSTILE) {
        const std::string name = std::string(h.name) + ".dsk";
        unpack(h, work + "/" + name);
    }
    // Taken once the fixtures are unpacked, so that they belong to the expected state and a
    // changed byte in one shows too.
    const auto before = files();
    for (const auto &h : HOSTILE) {
        const std::string name = std::string(h.name) + ".dsk";
        // The image alone goes into the first drive; with -b it goes into the second, beside a
        // sound image in the first.
        for (const std::vector<std::string> &args : {std::vector<std::string>{name},
                                                     std::vector<std::string>{"-b", name, "good.mgt"}}) {
            SCOPED_TRACE(args.size() == 1 ? name : "-b " + name);
            Outcome r = run(args, "X");
            // Status 2 with empty output means the start was refused before a menu was printed, so
            // the X is not needed.
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "tarnwick: " + name + ": cannot use this .dsk image: track-information block of " +
                                 h.problem + "\n");
            EXPECT_EQ(files(), before);
            // A work copy made before the refusal would show up here.
            EXPECT_EQ(files_in(scratch + "/tmp"), (std::map<std::string, std::string>{}));
        }
    }
}

class HostileByF2 : public Scenario {
protected:
    void SetUp() override
    {
        Scenario::SetUp();
        install_disk_change(session());
    }
};

TEST_F(HostileByF2, EachIsRefusedInTheMenuAndTheDiskStaysIn)
{
    std::string f2s;
    for (const auto &h : HOSTILE) {
        unpack(h, pc_path(std::string(h.name) + ".dsk"));
        // The F2 key sequence, then the path and the newline that ends the answer; three of these
        // run before the X.
        f2s += "\x1bOQ" + pc_path(std::string(h.name) + ".dsk") + "\n";
    }
    const auto before = files_in(pc_dir);
    keys(f2s + "X");
    EXPECT_EQ(tarnwick(session()), 0);
    EXPECT_EQ(bay.disk_in(0), disk);
    const std::string &notices = con->notices_given();
    for (const auto &h : HOSTILE)
        EXPECT_NE(notices.find(pc_path(std::string(h.name) + ".dsk") +
                               ": cannot use this .dsk image: track-information block of " + h.problem),
                  std::string::npos)
            << notices;
    EXPECT_EQ(files_in(pc_dir), before);
    uint8_t data[512];
    // An accepted image would make this first read return STATUS_DISK_CHANGED, so STATUS_OK shows
    // that no refusal marked the drive as changed.
    EXPECT_EQ(bay.biosdisk(BIOS_READ, 0, 0, 0, 1, 1, data), STATUS_OK);
}

} // namespace
