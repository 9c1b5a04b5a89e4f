// The disk image back ends when the system lets them down: writes cut
// short, a write-back whose new file cannot be made, a blank image that
// cannot be written whole, a lock raced by another program's write-back,
// and the reasons each gives.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "libc_faults.h"
#include "core/volume.h"
#include "platform/disk_image.h"
#include "platform/dsk_bytes.h"
#include "platform/file_size_cap.h"
#include "platform/image_lock.h"
#include "platform/listing.h"
#include "support/file_permissions.h"
#include "support/report_log.h"

namespace {

constexpr int CYLINDERS = 80, HEADS = 2;

// The bytes that sector (head, cylinder, sector) starts with on the test
// images: no two neighbours alike, so that bytes from the wrong place show.
std::vector<uint8_t> sector_bytes(int head, int cylinder, int sector, uint8_t salt = 0)
{
    std::vector<uint8_t> b(SECTOR_BYTES);
    for (int i = 0; i < SECTOR_BYTES; ++i)
        b[static_cast<size_t>(i)] = static_cast<uint8_t>(cylinder * 20 + head * 10 + sector + i * 3 + salt);
    return b;
}

class ImageFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/tarnwick-faults-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { (void)!std::system(("chmod -R u+w '" + dir + "'; rm -rf '" + dir + "'").c_str()); }

    std::string path(const std::string &name) const { return dir + "/" + name; }
    static std::string contents(const std::string &p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void write_file(const std::string &p, const std::vector<uint8_t> &bytes)
    {
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // An 80x2 image of every kind whose sectors hold sector_bytes(): a raw
    // .mgt (sides alternating) and an .edsk file.
    std::vector<std::string> patterned_images() const
    {
        std::vector<uint8_t> raw(static_cast<size_t>(CYLINDERS * HEADS * SECTORS_PER_TRACK * SECTOR_BYTES));
        std::vector<uint8_t> dsk = dsk_image_bytes(CYLINDERS, HEADS, true);
        const size_t track_bytes = dskfile::track_info::SIZE + SECTORS_PER_TRACK * SECTOR_BYTES;
        for (int c = 0; c < CYLINDERS; ++c)
            for (int h = 0; h < HEADS; ++h)
                for (int s = 1; s <= SECTORS_PER_TRACK; ++s) {
                    const auto b = sector_bytes(h, c, s);
                    const size_t track = static_cast<size_t>(c * HEADS + h);
                    std::copy(b.begin(), b.end(),
                              raw.begin() + static_cast<long>((track * SECTORS_PER_TRACK + static_cast<size_t>(s - 1)) *
                                                              SECTOR_BYTES));
                    std::copy(b.begin(), b.end(),
                              dsk.begin() + static_cast<long>(dskfile::disk_info::SIZE + track * track_bytes +
                                                              dskfile::track_info::SIZE +
                                                              static_cast<size_t>(s - 1) * SECTOR_BYTES));
                }
        write_file(path("pattern.mgt"), raw);
        write_file(path("pattern.edsk"), dsk);
        return {path("pattern.mgt"), path("pattern.edsk")};
    }
    // "" when every sector of `disk` holds sector_bytes(), with `salt` 1
    // on the sectors of cylinder 3 (those the tests write).
    static std::string sectors_differing(Diskette &disk)
    {
        std::vector<uint8_t> back(SECTOR_BYTES);
        for (int c = 0; c < CYLINDERS; ++c)
            for (int h = 0; h < HEADS; ++h)
                for (int s = 1; s <= SECTORS_PER_TRACK; ++s) {
                    const std::string at = std::to_string(h) + "/" + std::to_string(c) + "/" + std::to_string(s);
                    if (disk.read(h, c, s, back.data()) != STATUS_OK)
                        return at + " not read";
                    if (back != sector_bytes(h, c, s, c == 3 ? 1 : 0))
                        return at + " differs";
                }
        return "";
    }
    std::string dir;
};

// A read that fails says why, beside its status: a raw image cut short
// since it was opened, as the volume reports it.
TEST_F(ImageFaults, AFailedReadGivesTheSystemsReason)
{
    const std::string mgt = patterned_images()[0];
    std::string error;
    auto disk = open_disk_image(mgt, "", error);
    ASSERT_NE(disk, nullptr) << error;
    ASSERT_EQ(truncate(mgt.c_str(), 409600), 0);
    DriveBay bay;
    bay.insert(0, std::move(disk), false);
    ReportLog log;
    Volume v(bay, log);
    EXPECT_TRUE(v.load_sector(44, 1));
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].what, Problem::ReadError);
    EXPECT_EQ(log.reports[0].c, unsigned{STATUS_CONTROLLER});
    EXPECT_EQ(log.reports[0].name, mgt + " changed size on the disk");
}

// A write that the system cuts short goes on with the rest of the bytes,
// from where it stopped: a raw image's flush (one write for a run of
// sectors), a .dsk image's work copy and its write-back.
TEST_F(ImageFaults, WritesCutShortGoOnWithTheRestOfTheBytes)
{
    for (const std::string &p : patterned_images()) {
        SCOPED_TRACE(p);
        std::string error;
        std::unique_ptr<Diskette> disk;
        {
            ShortWrites cut(1000);
            disk = open_disk_image(p, "", error);
        }
        ASSERT_NE(disk, nullptr) << error;
        for (int h = 0; h < HEADS; ++h)
            for (int s = 1; s <= SECTORS_PER_TRACK; ++s)
                ASSERT_EQ(disk->write(h, 3, s, sector_bytes(h, 3, s, 1).data()), STATUS_OK);
        {
            ShortWrites cut(1000);
            ASSERT_TRUE(disk->flush(error)) << error;
            EXPECT_GT(ShortWrites::cut(), 0u);
        }
        disk.reset();
        auto again = open_disk_image(p, "", error);
        ASSERT_NE(again, nullptr) << error;
        EXPECT_EQ(sectors_differing(*again), "");
    }
}

// A .dsk image whose folder no longer takes a new file cannot be written
// back: the flush fails with the reason, the image stays as it was, and
// the writes are kept for the next flush, which writes them once the
// folder takes files again.
TEST_F(ImageFaults, AWriteBackWhoseNewFileCannotBeMadeFailsWithTheReasonAndIsTriedAgain)
{
    const std::string p = patterned_images()[1];
    const std::string before = contents(p);
    const std::string folder = dir;
    EXPECT_EQ(with_permissions_counting([&]() -> std::string {
                  std::string error;
                  auto disk = open_disk_image(p, "", error);
                  if (!disk)
                      return "open: " + error;
                  for (int h = 0; h < HEADS; ++h)
                      for (int s = 1; s <= SECTORS_PER_TRACK; ++s)
                          if (disk->write(h, 3, s, sector_bytes(h, 3, s, 1).data()) != STATUS_OK)
                              return "write failed";
                  if (chmod(folder.c_str(), 0555) != 0)
                      return "chmod failed";
                  if (disk->flush(error))
                      return "flush into a folder without room for a new file succeeded";
                  if (error != p + ": Permission denied")
                      return "reason: " + error;
                  if (contents(p) != before)
                      return "image changed by the failed flush";
                  if (chmod(folder.c_str(), 0755) != 0)
                      return "chmod back failed";
                  if (!disk->flush(error))
                      return "second flush: " + error;
                  disk.reset();
                  auto again = open_disk_image(p, "", error);
                  if (!again)
                      return "open again: " + error;
                  return sectors_differing(*again);
              }),
              "");
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"pattern.edsk", "pattern.mgt"}));
}

// What cannot be made is told with the system's own reason, and leaves no
// file: a blank image or a .dsk image that the file size limit cuts short
// (the limit as `ulimit -f` sets it), and no name at all.
TEST_F(ImageFaults, ImagesThatCannotBeMadeOrOpenedSayWhy)
{
    std::string error;
    {
        FileSizeCap limit(100000);
        EXPECT_FALSE(create_blank_image(path("blank.mgt"), error));
        EXPECT_EQ(error, path("blank.mgt") + ": File too large");
        for (const char *name : {"made.dsk", "made.edsk", "made.mgt"}) {
            SCOPED_TRACE(name);
            error.clear();
            EXPECT_FALSE(create_formatted_image(path(name), "", 80, 2, false, error));
            EXPECT_EQ(error, path(name) + ": File too large");
        }
    }
    EXPECT_EQ(names_in(dir), std::vector<std::string>{});
    EXPECT_EQ(open_disk_image("", "", error), nullptr);
    EXPECT_EQ(error, "no image named");
}

// A program that opens an image just before its holder writes it back (a
// new file, locked, renamed over the path, and the old one's lock let
// go) wins its lock on the old file, which the path no longer names: it
// looks again, and takes the lock of the file the path names now, or is
// refused when that one is held.
TEST_F(ImageFaults, ALockWonOnAFileRenamedAwayIsTakenAgainOnTheFileThePathNames)
{
    for (bool new_one_held : {true, false}) {
        SCOPED_TRACE(new_one_held ? "the new file held" : "the new file free");
        const std::string p = path("raced.mgt"), next = path(".raced.new");
        std::ofstream(p) << "old";
        std::string error;
        auto holder = ImageLock::take(p, true, error);
        ASSERT_NE(holder, nullptr) << error;
        std::unique_ptr<ImageLock> new_holder;
        std::unique_ptr<ImageLock> taken;
        {
            BeforeLock write_back([&] {
                std::ofstream(next) << "new";
                const int fd = open(next.c_str(), O_RDONLY | O_CLOEXEC);
                if (new_one_held)
                    new_holder = ImageLock::on_new_file(fd, true);
                close(fd);
                rename(next.c_str(), p.c_str());
                holder.reset();
            });
            taken = ImageLock::take(p, true, error);
        }
        EXPECT_EQ(holder, nullptr);
        if (new_one_held) {
            ASSERT_NE(new_holder, nullptr);
            EXPECT_EQ(taken, nullptr);
            EXPECT_EQ(error, p + ": in use by another program");
        } else {
            ASSERT_NE(taken, nullptr) << error;
            // The lock is the new file's: nobody else gets that one.
            EXPECT_EQ(ImageLock::take(p, false, error), nullptr);
        }
        taken.reset();
        new_holder.reset();
        unlink(p.c_str());
    }
}

} // namespace
