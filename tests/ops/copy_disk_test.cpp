// Copies between two disks in two drives, with no console and no archive:
// the files' entries and data on the target, the replace policy with its
// question, a target too full for a replacement, and a source file that
// cannot be read.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/volume.h"
#include "formats/archive_builders.h"
#include "ops/copy_disk.h"
#include "platform/memory_diskette.h"
#include "support/maintenance_disks.h"
#include "support/topc_disk.h"

namespace {

// Takes note of every report and answers the questions from a list.
class Recorder : public Interaction {
public:
    bool retry(const Report &r) override
    {
        seen.push_back(r.what);
        return false;
    }
    void problem(const Report &r) override { seen.push_back(r.what); }
    bool confirm(const Report &r) override
    {
        seen.push_back(r.what);
        asked.push_back(r.name);
        bool yes = !answers.empty() && answers.front();
        if (!answers.empty())
            answers.pop_front();
        return yes;
    }
    std::vector<Problem> seen;
    std::vector<std::string> asked;
    std::deque<bool> answers;
};

class CopyDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto a = std::make_unique<MemoryDiskette>();
        auto b = std::make_unique<MemoryDiskette>();
        source = a.get();
        target = b.get();
        bay.insert(0, std::move(a), false);
        bay.insert(1, std::move(b), false);
        to.drive = 1;
    }

    CopyResult copy(const std::vector<unsigned> &entries)
    {
        CopyProgress p;
        p.file_started = [this](size_t i) { events.push_back("read " + std::to_string(i)); };
        p.save.started = [this](const std::string &name) { events.push_back("save " + name); };
        p.save.done = [this] { events.push_back("saved"); };
        return copy_disk(from, to, entries, p);
    }
    // The data bytes (0-509) of entry n's sectors along its chain.
    static Bytes data_of(MemoryDiskette &d, unsigned n)
    {
        const uint8_t *e = entry_of(d, n);
        Bytes out;
        Sec at{e[entry::FIRST_TRACK], e[entry::FIRST_SECTOR]};
        for (unsigned k = entry_sectors(e); k && (at.t || at.s); --k) {
            const uint8_t *p = d.sector_data(at.t, at.s);
            out.insert(out.end(), p, p + SECTOR_DATA);
            at = Sec{p[LINK_TRACK], p[LINK_SECTOR]};
        }
        return out;
    }
    static Bytes own_fields(MemoryDiskette &d, unsigned n)
    {
        const uint8_t *e = entry_of(d, n);
        Bytes f(e, e + 13);
        f.insert(f.end(), e + 210, e + 256);
        return f;
    }
    static Bytes directory(MemoryDiskette &d) { return Bytes(d.sector_data(0, 1), d.sector_data(0, 1) + 40 * 512); }
    // Every data sector but `free` taken by one file in entry n.
    static void fill(MemoryDiskette &d, unsigned n, int from_bit, int free)
    {
        std::vector<Sec> big;
        for (int b = from_bit; b < 1560 - free; ++b) {
            uint8_t t, s;
            DiskBuilder::track_sector_of(b, t, s);
            big.push_back({t, s});
        }
        put_file(d, n, KIND_OPENTYPE, "BIG", big);
    }

    DriveBay bay;
    MemoryDiskette *source = nullptr, *target = nullptr;
    Recorder said_from, said_to;
    Volume from{bay, said_from}, to{bay, said_to};
    std::vector<std::string> events;
};

TEST_F(CopyDisk, ChosenFilesReachTheDiskInTheOtherDrive)
{
    DiskBuilder files{*source};
    files.add_code(1, "ONE", images(2, 1));
    files.add_opentype(2, "TWO", images(40, 2));
    files.add_basic(3, "THREE", images(1, 3));
    DiskBuilder{*target}.add_code(1, "THERE", images(1, 9));
    const Bytes source_image = source->image();

    EXPECT_EQ(copy({3, 1}), CopyResult::Done);
    EXPECT_TRUE(said_from.seen.empty());
    EXPECT_TRUE(said_to.seen.empty());
    EXPECT_EQ(source->image(), source_image);
    EXPECT_EQ(source->writes, 0u);
    EXPECT_EQ(events, (std::vector<std::string>{"read 0", "save THREE     ", "saved", "read 1", "save ONE       ",
                                                "saved"}));
    // After the file already there, in the order chosen, on free sectors.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(entry_of(*target, 1) + 1), 5), "THERE");
    EXPECT_EQ(own_fields(*target, 2), own_fields(*source, 3));
    EXPECT_EQ(own_fields(*target, 3), own_fields(*source, 1));
    EXPECT_EQ(data_of(*target, 2), data_of(*source, 3));
    EXPECT_EQ(data_of(*target, 3), data_of(*source, 1));
    // THERE, its header making it 2 sectors long, takes 4/1 and 4/2.
    EXPECT_EQ(entry_of(*target, 2)[entry::FIRST_SECTOR], 3);
    EXPECT_EQ(entry_of(*target, 4)[entry::TYPE], 0);
}

TEST_F(CopyDisk, FileOfTheSameNameIsReplacedOnlyWhenTheAnswerIsYes)
{
    put_file(*source, 1, KIND_CODE, "GAME", {{4, 1}, {4, 2}});
    put_file(*source, 2, KIND_CODE, "NEXT", {{4, 3}});
    put_file(*target, 1, KIND_CODE, "OTHER", {{4, 1}});
    put_file(*target, 2, KIND_CODE, "GAME", {{4, 2}});

    // No: nothing is written and the files after it are not copied.
    const Bytes before = target->image();
    said_to.answers = {false};
    EXPECT_EQ(copy({1, 2}), CopyResult::Stopped);
    EXPECT_EQ(said_to.asked, (std::vector<std::string>{"GAME      "}));
    EXPECT_EQ(target->image(), before);

    // Yes: the copy takes the old entry and, the old sector still being
    // taken while it is written, the next free sectors; the old sector is
    // free afterwards and NEXT takes it.
    said_to.answers = {true};
    EXPECT_EQ(copy({1, 2}), CopyResult::Done);
    EXPECT_EQ(own_fields(*target, 2), own_fields(*source, 1));
    EXPECT_EQ(data_of(*target, 2), data_of(*source, 1));
    EXPECT_EQ(entry_of(*target, 2)[entry::FIRST_SECTOR], 3);
    EXPECT_EQ(own_fields(*target, 3), own_fields(*source, 2));
    EXPECT_EQ(entry_of(*target, 3)[entry::FIRST_SECTOR], 2);
}

TEST_F(CopyDisk, ReplacementThatDoesNotFitLeavesTheOldFileWhole)
{
    put_file(*source, 1, KIND_CODE, "GAME", {{4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}, {4, 7}});
    // The target's GAME has 4 sectors and 6 are free: 10 once it is gone,
    // but it stays until the new copy is written.
    put_file(*target, 1, KIND_CODE, "GAME", {{4, 1}, {4, 2}, {4, 3}, {4, 4}});
    fill(*target, 2, 4, 6);
    const Bytes dir = directory(*target);
    const Bytes game = data_of(*target, 1);
    said_to.answers = {true};
    EXPECT_EQ(copy({1}), CopyResult::Stopped);
    EXPECT_EQ(said_to.seen, (std::vector<Problem>{Problem::ReplaceFile, Problem::DiskFull}));
    EXPECT_EQ(directory(*target), dir);
    EXPECT_EQ(data_of(*target, 1), game);
}

TEST_F(CopyDisk, SourceFileThatCannotBeReadStopsTheCopy)
{
    put_file(*source, 1, KIND_CODE, "GOOD", {{4, 1}});
    put_file(*source, 2, KIND_CODE, "SHORT", {{4, 2}});
    set_entry_sectors(entry_of(*source, 2), 2);
    put_file(*source, 3, KIND_CODE, "LATER", {{4, 3}});
    EXPECT_EQ(copy({1, 2, 3}), CopyResult::Stopped);
    EXPECT_EQ(said_from.seen, (std::vector<Problem>{Problem::PackChainEnded}));
    EXPECT_TRUE(said_to.seen.empty());
    EXPECT_EQ(own_fields(*target, 1), own_fields(*source, 1));
    EXPECT_EQ(entry_of(*target, 2)[entry::TYPE], 0);
    EXPECT_EQ(events.back(), "read 1");
}

TEST_F(CopyDisk, TargetWhoseFilesShareASectorIsRefusedBeforeAnythingIsRead)
{
    put_file(*source, 1, KIND_CODE, "ONE", {{4, 1}});
    put_file(*target, 1, KIND_CODE, "LIVE", {{4, 1}});
    put_file(*target, 2, KIND_CODE, "ALSO", {{4, 1}});
    EXPECT_EQ(copy({1}), CopyResult::Stopped);
    EXPECT_EQ(said_to.seen, (std::vector<Problem>{Problem::TargetDirectoryCorrupt}));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(target->writes, 0u);
}

} // namespace
