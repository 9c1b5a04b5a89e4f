// A disk brings its geometry: the menus start with the tracks and sides of
// the image in the drive, so a one-sided image is listed and filled as one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/shell.h"
#include "ops/drive_geometry.h"
#include "ops/read_file.h"
#include "platform/disk_image.h"
#include "support/scenario.h"

namespace {

class DiskGeometry : public Scenario {
protected:
    // A raw image of `size` bytes (zeros) in drive A:.
    void raw_image_in_a(size_t size)
    {
        const std::string name = "disk" + std::to_string(size) + ".mgt";
        write_pc_file(name, std::vector<uint8_t>(size));
        std::string error;
        auto d = open_disk_image(pc_path(name), "", error);
        ASSERT_NE(d, nullptr) << error;
        bay.insert(0, std::move(d), false);
        vol().forget_cache();
    }
};

TEST_F(DiskGeometry, TheMenusStartWithTheImagesTracksAndSides)
{
    const struct {
        size_t size;
        unsigned tracks, sides, free_kbytes;
    } cases[] = {
        {819200, 80, 2, 780},
        {409600, 80, 1, 380},
        {204800, 40, 1, 180},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        raw_image_in_a(c.size);
        con->clear_output();
        keys("1 X");
        EXPECT_EQ(tarnwick(session()), 0);
        EXPECT_EQ(vol().geo.tracks, c.tracks);
        EXPECT_EQ(vol().geo.sides, c.sides);
        EXPECT_NE(output().find("\n" + std::to_string(c.free_kbytes) + " free Kbytes left."), std::string::npos);
    }
}

TEST_F(DiskGeometry, AOneSidedImageFillsToItsLastSectorAndNoFurther)
{
    raw_image_in_a(409600);
    // 760 data sectors of 510 bytes: the first file takes 750 of them,
    // the second cannot have the 11 it needs.
    write_pc_file("A.BIN", std::vector<uint8_t>(750 * 510, 0xA5));
    write_pc_file("B.BIN", std::vector<uint8_t>(11 * 510, 0x5A));
    keys("3A.BIN\r\rX " "3B.BIN\r\rX  " "X");
    EXPECT_EQ(tarnwick(session()), 0);
    EXPECT_FALSE(con->keys_left());
    EXPECT_NE(output().find("\nDisk is full.\nPress any key."), std::string::npos);
    EXPECT_EQ(output().find("biosdisk"), std::string::npos);
    // The first file is whole on the image, the second not there.
    vol().forget_cache();
    DiskFile a;
    ASSERT_EQ(read_file(vol(), 1, a), ReadResult::Read);
    EXPECT_EQ(a.data, std::vector<uint8_t>(750 * 510, 0xA5));
    ASSERT_FALSE(vol().load_sector(0, 1));
    EXPECT_EQ(vol().buffer[entry::SIZE], 0);
}

TEST(DriveGeometry, AnEmptyDriveLeavesTheSettings)
{
    DriveBay bay;
    struct : Interaction {
        bool retry(const Report &) override { return false; }
        void problem(const Report &) override {}
        bool confirm(const Report &) override { return false; }
    } quiet;
    Volume v(bay, quiet);
    v.geo.tracks = 40;
    EXPECT_FALSE(take_disk_geometry(v));
    EXPECT_EQ(v.geo.tracks, 40);
}

} // namespace
