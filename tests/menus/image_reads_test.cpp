// What a command reads of a raw image file: the groups of tracks it
// touches (8 tracks of the file, 40 KB, a group), nothing else.
#include <fstream>

#include "menus/shell.h"
#include "platform/disk_image.h"
#include "platform/raw_image.h"
#include "support/scenario.h"

namespace {

class ImageReads : public Scenario {};

TEST_F(ImageReads, ACommandReadsOnlyTheTracksItTouches)
{
    struct Case {
        const char *image, *keys;
        long long read;
    };
    const Case cases[] = {
        // The listing reads the directory, tracks 0 to 3 of side 0: the
        // first 4 cylinders of a .mgt, the first 4 tracks of an .img.
        {"d.mgt", "1 ", 8 * 5120},
        {"d.img", "1 ", 8 * 5120},
        // Formatting writes whole tracks, which need no read.
        {"f.mgt", "81Y", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.image);
        const std::string image = pc_path(c.image);
        std::ofstream(image, std::ios::binary) << std::string(819200, '\0');
        std::string error;
        auto disk_a = open_disk_image(image, "", error);
        ASSERT_NE(disk_a, nullptr) << error;
        const auto *raw = dynamic_cast<const RawImage *>(disk_a.get());
        ASSERT_NE(raw, nullptr);
        bay.insert(0, std::move(disk_a), false);
        keys(c.keys);
        EXPECT_THROW(tarnwick(session()), KeyboardEnded);
        EXPECT_EQ(raw->bytes_loaded(), c.read);
        bay.insert(0, nullptr, false);
    }
}

} // namespace
