// The quiet look at a stored file's data that tells plain text from code:
// it asks nothing and tells nothing, and a change of disk that it comes
// upon is left for the copy that follows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/files.h"
#include "ops/plain_text.h"
#include "ops/target_scan.h"
#include "support/blank_disk_test.h"

namespace {

class PlainTextLook : public BlankDiskTest {
protected:
    // An opentype file of `bytes` as entry 1 into `file`, and the
    // directory sector that holds its entry in the volume's buffer.
    void store_and_list(const std::vector<uint8_t> &bytes)
    {
        NewFile f = file_named("NOTES", KIND_OPENTYPE);
        Target target;
        ASSERT_EQ(target_scan(vol, f.name, target, [](unsigned) {}), ScanResult::Done);
        ASSERT_EQ(write_file(vol, f, target, bytes), StoreResult::Stored);
        vol.forget_cache();
        ASSERT_FALSE(stat_file(vol, 1, file));
        ASSERT_FALSE(vol.load_sector(0, 1));
        ui.reports.clear();
    }
    FileEntry file;
};

// Text of several sectors: the look reads it to its end.
std::vector<uint8_t> text_bytes()
{
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "Line " + std::to_string(i) + " of the notes\r\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST_F(PlainTextLook, TextIsToldFromCodeWithoutAWordAndTheBufferStays)
{
    for (bool text : {true, false}) {
        SCOPED_TRACE(text ? "text" : "code");
        new_disk();
        std::vector<uint8_t> bytes = text_bytes();
        if (!text)
            bytes[1200] = 0x01;
        store_and_list(bytes);
        uint8_t kept[SECTOR_BYTES];
        std::memcpy(kept, vol.buffer, sizeof kept);
        EXPECT_EQ(stored_file_is_plain_text(vol, file), text);
        EXPECT_TRUE(ui.reports.empty());
        EXPECT_EQ(std::memcmp(vol.buffer, kept, sizeof kept), 0);
        EXPECT_EQ(&vol.ui(), &ui);
    }
}

// The disk is changed before the look reads the file, or part way through
// its data: the look asks nothing, takes the file for code (it could not
// be read), and leaves the change to be told: the copy's next read asks
// about the new disk, as it would have without the look.
TEST_F(PlainTextLook, ADiskChangeDuringTheLookIsLeftForTheCopyToAsk)
{
    for (unsigned at : {1u, 3u}) {
        SCOPED_TRACE("the change at the look's read " + std::to_string(at));
        new_disk();
        store_and_list(text_bytes());
        uint8_t kept[SECTOR_BYTES];
        std::memcpy(kept, vol.buffer, sizeof kept);
        disk->fail_at(disk->accesses + at, STATUS_DISK_CHANGED);
        EXPECT_FALSE(stored_file_is_plain_text(vol, file));
        EXPECT_TRUE(ui.reports.empty());
        EXPECT_EQ(std::memcmp(vol.buffer, kept, sizeof kept), 0);
        EXPECT_EQ(&vol.ui(), &ui);
        // The copy reads the directory again, and is asked first.
        EXPECT_FALSE(vol.load_sector(0, 1));
        EXPECT_EQ(ui.kinds(), std::vector<Problem>{Problem::DiskChanged});
    }
}

} // namespace
