// What a command writes is in the image file when the command has
// returned to the main menu, whatever the back end buffers.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/disk_image.h"
#include "platform/diskette.h"
#include "menus/shell.h"
#include "support/scenario.h"

namespace {

class Durability : public Scenario {};

// Formatting from the utilities menu, then back at the utilities menu
// (the keys end there) and back at the main menu.
TEST_F(Durability, FormattedEdskImageIsInItsFileBackAtEitherMenu)
{
    if (std::system("command -v dskform >/dev/null && command -v dsktrans >/dev/null") != 0)
        GTEST_SKIP() << "libdsk-utils missing";
    for (const char *k : {"81Y", "81YX"}) {
        SCOPED_TRACE(k);
        std::string image = pc_path("d.dsk"), raw = pc_path("d.raw");
        std::remove(image.c_str());
        ASSERT_EQ(std::system(("dskform -type edsk -format mgt800 '" + image + "' >/dev/null 2>&1").c_str()), 0);
        std::string error;
        auto disk_a = open_disk_image(image, "", error);
        ASSERT_NE(disk_a, nullptr) << error;
        bay.insert(0, std::move(disk_a), false);
        keys(k);
        EXPECT_THROW(tarnwick(session()), KeyboardEnded);
        // The image is still open in drive A:.
        ASSERT_NE(bay.disk_in(0), nullptr);
        ASSERT_EQ(std::system(("dsktrans -itype edsk -otype raw -format mgt800 '" + image + "' '" + raw +
                               "' >/dev/null 2>&1")
                                  .c_str()),
                  0);
        std::ifstream in(raw, std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        ASSERT_EQ(bytes.size(), 819200u);
        EXPECT_EQ(bytes, std::string(819200, '\0'));
        bay.insert(0, nullptr, false);
    }
}

// A raw image is worked on in memory: what the format wrote is in the
// file back at either menu; with the keys ending at the format's question
// nothing was written and the file is as it was.
TEST_F(Durability, FormattedRawImageIsInItsFileBackAtEitherMenu)
{
    struct Case {
        const char *keys;
        char left;
    };
    for (const Case c : {Case{"81", '\x55'}, Case{"81Y", '\0'}, Case{"81YX", '\0'}}) {
        SCOPED_TRACE(c.keys);
        std::string image = pc_path("d.mgt");
        {
            std::ofstream out(image, std::ios::binary | std::ios::trunc);
            out << std::string(819200, '\x55');
        }
        std::string error;
        auto disk_a = open_disk_image(image, "", error);
        ASSERT_NE(disk_a, nullptr) << error;
        bay.insert(0, std::move(disk_a), false);
        keys(c.keys);
        EXPECT_THROW(tarnwick(session()), KeyboardEnded);
        ASSERT_NE(bay.disk_in(0), nullptr);
        std::ifstream in(image, std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(bytes, std::string(819200, c.left));
        bay.insert(0, nullptr, false);
    }
}

} // namespace
