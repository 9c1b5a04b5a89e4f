// The disk image back ends: where each kind puts a sector, what each
// refuses, durability after flush, read-only images, locks, and libdsk's
// errors as BIOS statuses. EDSK images are made and read back with libdsk-utils
// (dskform, dsktrans) as black boxes.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/disk_image.h"
#include "platform/dsk_bytes.h"
#include "platform/listing.h"
#include "platform/image_lock.h"
#include "platform/libdsk_image.h"
#include "platform/raw_image.h"
#include "support/file_permissions.h"

namespace {

// Byte i is (seed + 7i) mod 256: seed 5 gives 5, 12, 19 and so on. As 7 is odd, any 256 bytes in a
// row are all different, so a sector of 512 holds each value exactly twice. The byte counts in the
// tests below lean on that, and patterns with different seeds differ in every byte.
std::vector<uint8_t> pattern(uint8_t seed)
{
    std::vector<uint8_t> p(SECTOR_BYTES);
    for (int i = 0; i < SECTOR_BYTES; ++i)
        p[i] = static_cast<uint8_t>(seed + i * 7);
    return p;
}

// The shell's own lookup answers: "command -v" exits with 0 only when the name resolves. Tests
// that need libdsk-utils call this first and skip, or leave out the .dsk case, when it fails.
bool have_tool(const char *name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Each test gets a fresh directory of its own, so listing that directory shows exactly which files
// an image back end made or left behind.
class ImageKinds : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X's in place.
        char tmpl[] = "/tmp/tarnwick-img-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // mkdtemp makes the directory with mode 0700; 0755 lets a process under another user list
        // it and reach the images in it.
        chmod(dir.c_str(), 0755);
    }
    // The ! with the cast to void drops the result of system() without a compiler warning; a cast
    // alone does not silence GCC for a function marked as having a result that must be used.
    void TearDown() override { (void)!std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string path(const std::string &name) const { return dir + "/" + name; }
    // Writes `size` bytes of `fill` and replaces a file already there. The stream is a temporary,
    // so it is closed, and its bytes are in the file, before the path is returned.
    std::string make(const std::string &name, size_t size, uint8_t fill = 0) const
    {
        std::ofstream(path(name), std::ios::binary) << std::string(size, static_cast<char>(fill));
        return path(name);
    }
    // Missing files, directories and devices come back as an empty vector, the same as an empty
    // file. Tests can so compare "before" and "after" on such paths too, and a device is not
    // opened.
    static std::vector<uint8_t> bytes_of(const std::string &p)
    {
        struct stat st;
        if (stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return {};
        std::ifstream in(p, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // An 80x2, 10x512 image of libdsk's kind `type` ("edsk" or "dsk"),
    // made by dskform.
    std::string dskform(const std::string &name, const std::string &type) const
    {
        std::string p = path(name);
        std::string cmd = "dskform -type " + type + " -format mgt800 '" + p + "' >/dev/null 2>&1";
        // A failure is recorded but does not stop the test, as a function that returns a value
        // cannot use ASSERT. Callers check have_tool("dskform") first.
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return p;
    }
    // The image as a raw file, sides alternating, as dsktrans reads it.
    std::vector<uint8_t> dsktrans_raw(const std::string &p, const std::string &type) const
    {
        std::string out = path("dsktrans.raw");
        // Output from an earlier call is removed first, so a dsktrans that fails gives an empty
        // result and not the old bytes.
        unlink(out.c_str());
        std::string cmd = "dsktrans -itype " + type + " -otype raw -format mgt800 '" + p + "' '" + out +
                          "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return bytes_of(out);
    }
    // The tests count on names that begin with a dot being listed, and on byte order: ".d.dsk..."
    // comes before "a.mgt".
    std::vector<std::string> names_in_dir() const { return names_in(dir); }
    // Runs `body` with file permissions counting on each kind of image
    // made read-only: a raw image filled with 0x11, and an
    // .edsk image when dskform is there. The body returns an empty text
    // when all went well.
    void on_read_only_images(const std::function<std::string(const std::string &)> &body);
    // Absolute and without a slash at the end; path() adds the slash.
    std::string dir;
};

TEST_F(ImageKinds, RawImagesPutEachSectorWhereTheirKindSays)
{
    // Heads and cylinders count from 0, sectors from 1. The sizes are cylinders x heads x 10 x
    // 512: 819200 is 80x2, 409600 is 80x1 and 204800 is 40x1.
    struct Case {
        const char *name;
        size_t size;
        int head, cylinder, sector;
        size_t offset;
    };
    // The offset is (tracks before it x 10 + sector - 1) x 512. For head 1, cylinder 3, sector 7
    // that is 76 x 512 = 38912 in an .mgt, where 3 x 2 + 1 = 7 tracks come first, and 836 x 512 =
    // 428032 in an .img, where 83 do. "d.IMG" shows that the case of the extension does not
    // matter.
    const Case cases[] = {
        // .mgt: cylinder 0 head 0, cylinder 0 head 1, cylinder 1 head 0, ...
        {"a.mgt", 819200, 1, 3, 7, ((3 * 2 + 1) * 10 + 6) * 512},
        {"b.mgt", 819200, 0, 79, 10, ((79 * 2) * 10 + 9) * 512},
        // .img: all of head 0, then head 1.
        {"c.img", 819200, 1, 3, 7, ((80 + 3) * 10 + 6) * 512},
        {"d.IMG", 819200, 1, 0, 1, 80 * 10 * 512},
        {"e.mgt", 409600, 0, 79, 10, (79 * 10 + 9) * 512},
        {"f.img", 204800, 0, 39, 1, 39 * 10 * 512},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string p = make(c.name, c.size);
        std::string error;
        auto disk = open_disk_image(p, "", error);
        ASSERT_NE(disk, nullptr) << error;
        auto data = pattern(static_cast<uint8_t>(c.offset));
        ASSERT_EQ(disk->write(c.head, c.cylinder, c.sector, data.data()), STATUS_OK);
        ASSERT_TRUE(disk->flush(error)) << error;
        // In the file, while the image is still open.
        auto file = bytes_of(p);
        // Checked before the comparison below, which would run past the end of a shorter file.
        ASSERT_EQ(file.size(), c.size);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), file.begin() + c.offset));
        // Catches a stray write elsewhere in the file: outside the sector all bytes must still be
        // 0. The pattern itself holds two zeros, so a file of 819200 bytes must have 818688 + 2 =
        // 818690.
        EXPECT_EQ(std::count(file.begin(), file.end(), 0), static_cast<long>(c.size - SECTOR_BYTES) +
                                                               std::count(data.begin(), data.end(), 0));
        std::vector<uint8_t> back(SECTOR_BYTES);
        EXPECT_EQ(disk->read(c.head, c.cylinder, c.sector, back.data()), STATUS_OK);
        EXPECT_EQ(back, data);
    }
}

// A raw image is worked on in memory: its file is as it was until the
// flush, and then holds every sector written, the last write of a sector
// counting; a sector written and read back in between reads its new bytes.
TEST_F(ImageKinds, ARawImageFileChangesOnlyAtTheFlush)
{
    std::string p = make("mem.mgt", 819200, 0x44);
    std::string error;
    auto disk = open_disk_image(p, "", error);
    ASSERT_NE(disk, nullptr) << error;
    const auto first = pattern(1), second = pattern(2), third = pattern(3);
    // Sectors out of file order, one written twice, two next to each other.
    ASSERT_EQ(disk->write(1, 5, 3, first.data()), STATUS_OK);
    ASSERT_EQ(disk->write(0, 0, 1, second.data()), STATUS_OK);
    ASSERT_EQ(disk->write(0, 0, 2, first.data()), STATUS_OK);
    ASSERT_EQ(disk->write(1, 5, 3, third.data()), STATUS_OK);
    std::vector<uint8_t> back(SECTOR_BYTES);
    // The read must find the pending second write of this sector, which exists only in memory at
    // this point.
    ASSERT_EQ(disk->read(1, 5, 3, back.data()), STATUS_OK);
    EXPECT_EQ(back, third);
    // Four writes have been accepted, yet no byte of the file may differ from the fill.
    EXPECT_EQ(bytes_of(p), std::vector<uint8_t>(819200, 0x44));
    ASSERT_TRUE(disk->flush(error)) << error;
    std::vector<uint8_t> expected(819200, 0x44);
    std::copy(second.begin(), second.end(), expected.begin());
    std::copy(first.begin(), first.end(), expected.begin() + SECTOR_BYTES);
    // Head 1, cylinder 5, sector 3 is sector 112 of the file counted from 0, at byte 57344.
    // `first` was written there too but must not appear, as `third` came later.
    std::copy(third.begin(), third.end(), expected.begin() + ((5 * 2 + 1) * 10 + 2) * SECTOR_BYTES);
    EXPECT_EQ(bytes_of(p), expected);
    // A flush with nothing new leaves the file alone.
    ASSERT_TRUE(disk->flush(error)) << error;
    EXPECT_EQ(bytes_of(p), expected);
}

TEST_F(ImageKinds, AddressesOutsideTheImageAreNotFoundAndWriteNothing)
{
    std::string one_side = make("single.mgt", 409600);
    // An empty path stands for an image that could not be made, and the loop passes over it.
    std::string edsk = have_tool("dskform") ? dskform("x.dsk", "edsk") : "";
    for (const std::string &p : {one_side, edsk}) {
        if (p.empty())
            continue;
        SCOPED_TRACE(p);
        auto before = bytes_of(p);
        std::string error;
        auto disk = open_disk_image(p, "", error);
        ASSERT_NE(disk, nullptr) << error;
        uint8_t data[SECTOR_BYTES] = {1, 2, 3};
        // Head, cylinder, sector, with one of the three out of range at a time: sectors 0 and 11
        // lie around 1 to 10, cylinders -1 and 80 around 0 to 79, heads -1 and 2 around 0 to 1.
        const int outside[][3] = {{0, 0, 0}, {0, 0, 11}, {0, 80, 1}, {2, 0, 1}, {-1, 0, 1}, {0, -1, 1}};
        for (const auto &a : outside) {
            EXPECT_EQ(disk->read(a[0], a[1], a[2], data), STATUS_NOT_FOUND);
            EXPECT_EQ(disk->write(a[0], a[1], a[2], data), STATUS_NOT_FOUND);
        }
        // Head 1 is a valid address on the two-sided .dsk, so it counts as outside only for the
        // one-sided image.
        if (disk->heads() == 1) {
            EXPECT_EQ(disk->write(1, 0, 1, data), STATUS_NOT_FOUND);
        }
        // Refused writes must leave nothing pending: the flush succeeds, and the bytes are
        // compared after the close as well, so that neither step can have changed the file.
        ASSERT_TRUE(disk->flush(error));
        disk.reset();
        EXPECT_EQ(bytes_of(p), before);
    }
}

TEST_F(ImageKinds, DskImagesMadeByDskformAreWrittenWholeAndReadBack)
{
    if (!have_tool("dskform") || !have_tool("dsktrans"))
        GTEST_SKIP() << "libdsk-utils missing";
    for (const char *type : {"edsk", "dsk"}) {
        SCOPED_TRACE(type);
        std::string p = dskform(std::string("disk-") + type + ".dsk", type);
        std::string error;
        auto disk = open_disk_image(p, "", error);
        ASSERT_NE(disk, nullptr) << error;
        // Both files end in .dsk and no driver is named, so the kind must have been found from the
        // content. The static_cast relies on .dsk files being served by LibdskImage.
        EXPECT_EQ(static_cast<LibdskImage *>(disk.get())->driver_name(), type);
        // dskform fills sectors with 0xE5.
        std::vector<uint8_t> back(SECTOR_BYTES);
        ASSERT_EQ(disk->read(0, 0, 1, back.data()), STATUS_OK);
        EXPECT_EQ(back, std::vector<uint8_t>(SECTOR_BYTES, 0xE5));

        auto a = pattern(0x31), b = pattern(0x62);
        ASSERT_EQ(disk->write(1, 3, 7, a.data()), STATUS_OK);
        ASSERT_EQ(disk->write(0, 79, 10, b.data()), STATUS_OK);
        struct stat before;
        ASSERT_EQ(stat(p.c_str(), &before), 0);
        ASSERT_TRUE(disk->flush(error)) << error;
        // A new file took the old one's place: never half-old, half-new.
        struct stat after;
        ASSERT_EQ(stat(p.c_str(), &after), 0);
        // The inode number tells a replaced file from one written in place. The old and the new
        // file exist together until the rename, so the numbers cannot be the same by chance.
        EXPECT_NE(before.st_ino, after.st_ino);
        // The replacement must carry over the permission bits of the image, which a newly created
        // file would not have by itself.
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);

        auto raw = dsktrans_raw(p, type);
        ASSERT_EQ(raw.size(), 819200u);
        // The two sectors lie at 76 x 512 = 38912 and 1589 x 512 = 813568 in the raw copy.
        EXPECT_TRUE(std::equal(a.begin(), a.end(), raw.begin() + ((3 * 2 + 1) * 10 + 6) * 512));
        EXPECT_TRUE(std::equal(b.begin(), b.end(), raw.begin() + (79 * 2 * 10 + 9) * 512));
        // All but the two written sectors must still hold dskform's filler. Each pattern contains
        // 0xE5 twice, so the count is 819200 - 1024 + 2 + 2 = 818180.
        EXPECT_EQ(std::count(raw.begin(), raw.end(), 0xE5), 819200 - 1024 + std::count(a.begin(), a.end(), 0xE5) +
                                                                std::count(b.begin(), b.end(), 0xE5));

        // Still usable after the write-back, and the data are there when
        // the image is opened again.
        ASSERT_EQ(disk->read(1, 3, 7, back.data()), STATUS_OK);
        EXPECT_EQ(back, a);
        // Closed before it is opened again, because an open image is locked against a second open,
        // even from this process.
        disk.reset();
        auto again = open_disk_image(p, "", error);
        ASSERT_NE(again, nullptr) << error;
        ASSERT_EQ(again->read(0, 79, 10, back.data()), STATUS_OK);
        EXPECT_EQ(back, b);
        again.reset();
        // The test's own files go first, so that anything still listed was left by the back end.
        // It also gives the next type an empty directory.
        unlink(path("dsktrans.raw").c_str());
        unlink(p.c_str());
        // No working file is left beside the image.
        EXPECT_EQ(names_in_dir(), std::vector<std::string>{});
    }
}

TEST_F(ImageKinds, FormattingATrackSideLeavesZeros)
{
    std::vector<std::string> images = {make("f.mgt", 819200, 0x77)};
    if (have_tool("dskform"))
        images.push_back(dskform("f.dsk", "edsk"));
    // The raw image starts filled with 0x77 and the .dsk with 0xE5, so zeros can only come from
    // the formatting.
    for (const auto &p : images) {
        SCOPED_TRACE(p);
        std::string error;
        auto disk = open_disk_image(p, "", error);
        ASSERT_NE(disk, nullptr) << error;
        // Four bytes for each of the ten sectors, as the BIOS format call takes them: cylinder,
        // head, sector number and size code. Code 2 means 128 << 2 = 512 bytes.
        uint8_t fields[40];
        for (int i = 0; i < 10; ++i) {
            fields[4 * i] = 5;
            fields[4 * i + 1] = 1;
            fields[4 * i + 2] = static_cast<uint8_t>(i + 1);
            fields[4 * i + 3] = 2;
        }
        ASSERT_EQ(disk->format_track(1, 5, fields), STATUS_OK);
        // Checks ten sectors from sector 1 on, the whole track side.
        EXPECT_EQ(disk->verify(1, 5, 1, 10), STATUS_OK);
        std::vector<uint8_t> back(SECTOR_BYTES);
        for (int s = 1; s <= 10; ++s) {
            ASSERT_EQ(disk->read(1, 5, s, back.data()), STATUS_OK);
            EXPECT_EQ(back, std::vector<uint8_t>(SECTOR_BYTES, 0));
        }
        // The other side of the same cylinder must keep its old filler: formatting covers one head
        // only.
        ASSERT_EQ(disk->read(0, 5, 1, back.data()), STATUS_OK);
        EXPECT_NE(back[0], 0);
    }
}

// The kind of file decides, not where it lies: /dev/null is refused elsewhere in these tests as a
// character device, while a regular file below /dev is served by its extension.
TEST_F(ImageKinds, AnImageFileUnderDevGoesByItsNameAsAnywhere)
{
    char tmpl[] = "/dev/shm/tarnwick-img-XXXXXX";
    if (!mkdtemp(tmpl))
        GTEST_SKIP() << "no /dev/shm";
    const std::string p = std::string(tmpl) + "/shm.mgt";
    std::ofstream(p, std::ios::binary) << std::string(819200, '\0');
    std::string error;
    auto disk = open_disk_image(p, "", error);
    // The cast gives null both for another kind of image and for an open that failed, and in the
    // second case the error text tells why.
    EXPECT_NE(dynamic_cast<RawImage *>(disk.get()), nullptr) << error;
    // This directory lies outside the fixture's, so TearDown does not reach it. The image is
    // closed before its file is removed.
    disk.reset();
    (void)!std::system(("rm -rf '" + std::string(tmpl) + "'").c_str());
}

TEST_F(ImageKinds, ForcedDriverServesAnyPath)
{
    std::string mgt = make("forced.mgt", 819200);
    std::string oo = make("forced.raw", 819200);
    std::string error;
    // The same address is written through two drivers: "raw" alternates the sides, "rawoo" puts
    // all of head 0 before head 1.
    auto alt = open_disk_image(mgt, "raw", error);
    ASSERT_NE(alt, nullptr) << error;
    auto outout = open_disk_image(oo, "rawoo", error);
    ASSERT_NE(outout, nullptr) << error;
    auto data = pattern(9);
    ASSERT_EQ(alt->write(1, 3, 7, data.data()), STATUS_OK);
    ASSERT_EQ(outout->write(1, 3, 7, data.data()), STATUS_OK);
    // rawoo would take cylinder 80 for side 1's first track: refused.
    EXPECT_EQ(outout->write(0, 80, 1, data.data()), STATUS_NOT_FOUND);
    // The && stops at a failed first flush, so `error` still holds the text of the flush that
    // failed.
    ASSERT_TRUE(alt->flush(error) && outout->flush(error)) << error;
    auto a = bytes_of(mgt), o = bytes_of(oo);
    ASSERT_EQ(a.size(), 819200u);
    ASSERT_EQ(o.size(), 819200u);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), a.begin() + ((3 * 2 + 1) * 10 + 6) * 512));
    // Head 1, cylinder 3, sector 7 lands at 428032 here, against 38912 in the file written through
    // "raw".
    EXPECT_TRUE(std::equal(data.begin(), data.end(), o.begin() + ((80 + 3) * 10 + 6) * 512));
    // `alt` still holds the lock on this image, yet the message is about the driver: the name has
    // to be checked before the lock is tried.
    EXPECT_EQ(open_disk_image(mgt, "nosuchdriver", error), nullptr);
    EXPECT_NE(error.find("libdsk has no driver named 'nosuchdriver'"), std::string::npos);
}

TEST_F(ImageKinds, BadImagesAreRefusedWithAReasonAndLeftAlone)
{
    // `reason` need only be part of the message, as the message may also hold the path and more.
    struct Case {
        std::string path, reason;
    };
    // Each file is wrong in one way: a size far off, a size one byte too long, content that is no
    // .dsk, a good size under an unknown extension, and a directory under a good one.
    make("short.mgt", 1000);
    make("long.img", 819201);
    make("noise.dsk", 5000, 0x5A);
    make("plain.txt", 819200);
    mkdir(path("folder.mgt").c_str(), 0755);
    const Case cases[] = {
        {path("short.mgt"), "a raw disk image must be 819200, 409600 or 204800 bytes long, not 1000"},
        {path("long.img"), "not 819201"},
        {path("noise.dsk"), "not a disk image that libdsk's edsk or dsk drivers can read"},
        {path("plain.txt"), "unknown kind of disk image"},
        {path("folder.mgt"), "is a directory, not a disk image"},
        {path("missing.mgt"), "No such file or directory"},
        {path("missing.dsk"), "No such file or directory"},
        {"/dev/null", "/dev/null: not a disk image: a character device"},
    };
    // Compared again after all the cases: a refusal must neither leave a working file behind nor
    // create the missing images.
    auto before = names_in_dir();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        auto content = bytes_of(c.path);
        std::string error;
        EXPECT_EQ(open_disk_image(c.path, "", error), nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The reason has to fit on one line.
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_EQ(bytes_of(c.path), content);
    }
    EXPECT_EQ(names_in_dir(), before);
}

TEST_F(ImageKinds, HostileDskFilesAreRefusedBeforeLibdskReadsThemAndLeftAlone)
{
    // Each text names the first field that does not fit a track of 512-byte sectors. A size code
    // is a power: sector size is 128 << code, so only 2 gives 512.
    const std::pair<const char *, const char *> cases[] = {
        {"dsk_endless_write", "cylinder 24 head 1: sector information 3: size code is 152, not 2"},
        {"dsk_heap_overflow", "cylinder 5 head 0: sector information 7: data length is 647, not 512"},
        {"dsk_segv", "cylinder 3 head 0: sector information 5: data length is 62976, not 512"},
    };
    for (const auto &[name, problem] : cases) {
        std::string p = path(std::string(name) + ".dsk");
        // The fixture path is relative, so the tests have to be run from the directory that holds
        // tests/. The files are stored compressed and unpacked into the test's directory.
        ASSERT_EQ(std::system(("gzip -dc tests/fixtures/hostile-dsk/" + std::string(name) + ".dsk.gz > '" + p + "'").c_str()), 0);
        auto content = bytes_of(p);
        auto before = names_in_dir();
        // Naming the driver must not get round the check, so both ways of opening have to give the
        // same message.
        for (const char *driver : {"", "edsk"}) {
            SCOPED_TRACE(std::string(name) + " " + driver);
            std::string error;
            EXPECT_EQ(open_disk_image(p, driver, error), nullptr);
            // The whole text is compared here, so a change of wording in the check has to be made
            // in the cases above as well.
            EXPECT_EQ(error, p + ": cannot use this .dsk image: track-information block of " + problem);
            EXPECT_EQ(bytes_of(p), content);
            EXPECT_EQ(names_in_dir(), before);
        }
    }
}

TEST_F(ImageKinds, DskFilesServeTheirOwnGeometryAndNothingPastIt)
{
    // libdsk fails when it writes back a track formatted past the file's
    // cylinders or heads, so none is asked of it.
    for (bool extended : {false, true}) {
        SCOPED_TRACE(extended);
        std::string p = path(extended ? "small.edsk" : "small.dsk");
        // Built in memory with 40 cylinders and 1 head, so this test runs without dskform.
        auto bytes = dsk_image_bytes(40, 1, extended);
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
        std::string error;
        auto disk = open_disk_image(p, "", error);
        ASSERT_NE(disk, nullptr) << error;
        EXPECT_EQ(disk->cylinders(), 40);
        EXPECT_EQ(disk->heads(), 1);
        uint8_t fields[40] = {};
        auto data = pattern(5);
        // The first cylinder past the end, as 0 to 39 exist; the next two calls ask for the first
        // head past a single one.
        EXPECT_EQ(disk->format_track(0, 40, fields), STATUS_NOT_FOUND);
        EXPECT_EQ(disk->format_track(1, 0, fields), STATUS_NOT_FOUND);
        EXPECT_EQ(disk->write(1, 3, 1, data.data()), STATUS_NOT_FOUND);
        // The last sector of the last track is still inside and must take a write.
        ASSERT_EQ(disk->write(0, 39, 10, data.data()), STATUS_OK);
        ASSERT_TRUE(disk->flush(error)) << error;
        disk.reset();
        // The same length as before shows that the write-back added no track.
        EXPECT_EQ(bytes_of(p).size(), bytes.size());
        auto again = open_disk_image(p, "", error);
        ASSERT_NE(again, nullptr) << error;
        std::vector<uint8_t> back(SECTOR_BYTES);
        ASSERT_EQ(again->read(0, 39, 10, back.data()), STATUS_OK);
        EXPECT_EQ(back, data);
    }
}

TEST_F(ImageKinds, ADskSectorThatStillReadsAsBadAfterAWriteFailsTheWrite)
{
    // A sector whose recorded status is a data error keeps it through
    // libdsk's write: the write did not take, and says so.
    std::string p = path("marked.dsk");
    auto bytes = dsk_image_bytes(40, 1, false);
    // Skips the disk header, then three entries of the first track's sector list, to reach the
    // fourth entry: head 0, cylinder 0, sector 4, the one read below.
    bytes[dskfile::disk_info::SIZE + dskfile::track_info::SECTOR_LIST + 3 * dskfile::sector_info::SIZE +
          dskfile::sector_info::STATUS2] = 0x20;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    std::string error;
    auto disk = open_disk_image(p, "", error);
    ASSERT_NE(disk, nullptr) << error;
    auto data = pattern(7);
    std::vector<uint8_t> back(SECTOR_BYTES);
    // The mark counts for reads as well, before anything has been written.
    ASSERT_EQ(disk->read(0, 0, 4, back.data()), STATUS_BAD_SECTOR);
    EXPECT_EQ(disk->write(0, 0, 4, data.data()), STATUS_BAD_SECTOR);
    // The next sector on the same track is not marked and takes its write, so the failure belongs
    // to the one sector.
    EXPECT_EQ(disk->write(0, 0, 5, data.data()), STATUS_OK);
}

TEST_F(ImageKinds, DskFilesTooLongForTheGeometryAreRefusedUnread)
{
    // One byte over the limit. The limit is a .dsk of 80x2 tracks: 256 bytes of disk header and
    // 160 tracks of 256 + 10 x 512 bytes, or 256 + 160 x 5376 = 860416. The content is no valid
    // header either, so a message about the length shows that the length is checked first.
    std::string p = make("long.dsk", 860417, 'E');
    std::string error;
    EXPECT_EQ(open_disk_image(p, "", error), nullptr);
    EXPECT_EQ(error, p + ": the file is 860417 bytes long, more than the 860416 an image can take");
}

// The body reports by the text it returns and not by gtest macros; the text is compared with ""
// here, so a failure shows the body's own words.
void ImageKinds::on_read_only_images(const std::function<std::string(const std::string &)> &body)
{
    std::vector<std::string> images = {make("ro.mgt", 819200, 0x11)};
    if (have_tool("dskform"))
        images.push_back(dskform("ro.dsk", "edsk"));
    for (const auto &p : images) {
        SCOPED_TRACE(p);
        // Done before the body runs, so the image is read-only at its first open. A body may make
        // it writable again while it holds the image open.
        ASSERT_EQ(chmod(p.c_str(), 0444), 0);
        EXPECT_EQ(with_permissions_counting([&] { return body(p); }), "");
    }
}

TEST_F(ImageKinds, ReadOnlyImagesReadAndAnswerWriteProtectedUntilMadeWritable)
{
    on_read_only_images([](const std::string &p) -> std::string {
        std::string error;
        auto disk = open_disk_image(p, "", error);
        if (!disk)
            return "open: " + error;
        uint8_t data[SECTOR_BYTES];
        if (disk->read(0, 0, 1, data) != STATUS_OK)
            return "read failed";
        if (disk->write(0, 4, 1, data) != STATUS_WRITE_PROTECTED)
            return "write to a read-only image not refused";
        // The refused write must not stay pending, or this flush would fail.
        if (!disk->flush(error))
            return "flush: " + error;
        // The image stays open across the chmod: a later write has to look at the permissions
        // again and not keep the answer from the open.
        if (chmod(p.c_str(), 0644) != 0)
            return "chmod failed";
        // 0x99 is neither 0x11 nor 0xE5, the fillers of the two images, so reading it back proves
        // the write.
        data[0] = 0x99;
        if (disk->write(0, 4, 1, data) != STATUS_OK)
            return "write after chmod failed";
        if (!disk->flush(error))
            return "flush after chmod: " + error;
        // Closing gives up the lock; without it the second open would be refused.
        disk.reset();
        auto again = open_disk_image(p, "", error);
        if (!again || again->read(0, 4, 1, data) != STATUS_OK || data[0] != 0x99)
            return "written sector not read back";
        return "";
    });
}

TEST_F(ImageKinds, AnOpenImageIsLockedAgainstEveryOtherOpenUntilClosed)
{
    struct Case {
        std::string path, driver;
    };
    // Two raw layouts chosen by extension, one image through a named libdsk driver and, where
    // dskform is there, a .dsk.
    std::vector<Case> cases = {{make("a.mgt", 819200), ""}, {make("b.img", 409600), ""}, {make("c.mgt", 819200), "raw"}};
    if (have_tool("dskform"))
        cases.push_back({dskform("d.dsk", "edsk"), ""});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        auto disk = open_disk_image(c.path, c.driver, error);
        ASSERT_NE(disk, nullptr) << error;
        auto data = pattern(3);
        // Still locked after a write-back (which renames a new file over
        // the image for the libdsk kinds).
        for (bool written : {false, true}) {
            if (written) {
                ASSERT_EQ(disk->write(0, 2, 1, data.data()), STATUS_OK);
                ASSERT_TRUE(disk->flush(error)) << error;
            }
            // Opening through a different driver must meet the same lock, so the lock goes with
            // the file and not with the back end.
            for (const std::string &driver : {c.driver, std::string("raw")}) {
                EXPECT_EQ(open_disk_image(c.path, driver, error), nullptr);
                EXPECT_EQ(error, c.path + ": in use by another program");
            }
            // Even a shared lock is refused, so the open image holds an exclusive one.
            EXPECT_EQ(ImageLock::take(c.path, false, error), nullptr);
        }
        disk.reset();
        auto again = open_disk_image(c.path, c.driver, error);
        ASSERT_NE(again, nullptr) << error;
        std::vector<uint8_t> back(SECTOR_BYTES);
        // The sector written in the second pass must be there once the lock is free again.
        ASSERT_EQ(again->read(0, 2, 1, back.data()), STATUS_OK);
        EXPECT_EQ(back, data);
    }
}

TEST(ImageLocks, SharedLocksGoTogetherAndAnExclusiveOneGoesAlone)
{
    char tmpl[] = "/tmp/tarnwick-lock-XXXXXX";
    // Only the file is wanted; mkstemp also opens it, so that descriptor is closed at once.
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string p = tmpl;
    std::string error;
    // All the locks of this test are taken in one process, so they have to conflict between two
    // takes and not only between two processes.
    auto reader = ImageLock::take(p, false, error);
    ASSERT_NE(reader, nullptr) << error;
    auto upgrading = ImageLock::take(p, false, error);
    ASSERT_NE(upgrading, nullptr) << error;
    EXPECT_FALSE(upgrading->exclusive());
    // Two shared locks are held at this point, and either would be enough to refuse an exclusive
    // one.
    EXPECT_EQ(ImageLock::take(p, true, error), nullptr);
    EXPECT_EQ(error, p + ": in use by another program");
    // With another reader there, the upgrade fails and leaves a shared lock.
    EXPECT_FALSE(upgrading->make_exclusive());
    reader.reset();
    // Only `upgrading` is left, so this refusal shows that its failed upgrade kept the shared lock
    // and did not drop it.
    EXPECT_EQ(ImageLock::take(p, true, error), nullptr);
    EXPECT_TRUE(upgrading->make_exclusive());
    EXPECT_TRUE(upgrading->exclusive());
    EXPECT_EQ(ImageLock::take(p, false, error), nullptr);
    upgrading.reset();
    // The lock returned here is a temporary and is released at the end of the statement.
    EXPECT_NE(ImageLock::take(p, true, error), nullptr);
    unlink(p.c_str());
    // Taking a lock on a missing file reports the error; it does not create the file.
    EXPECT_EQ(ImageLock::take(p, false, error), nullptr);
    EXPECT_EQ(error, p + ": No such file or directory");
}

TEST_F(ImageKinds, ReadOnlyImagesTakeASharedLockAndWriteOnceNoOtherReaderIsLeft)
{
    on_read_only_images([](const std::string &p) -> std::string {
        std::string error;
        auto disk = open_disk_image(p, "", error);
        if (!disk)
            return "open: " + error;
        // A read-only image is opened with a shared lock, so a second open succeeds. A writable
        // image refuses it.
        auto other = open_disk_image(p, "", error);
        if (!other)
            return "second reader refused: " + error;
        if (ImageLock::take(p, true, error))
            return "exclusive lock granted beside a reader";
        if (chmod(p.c_str(), 0644) != 0)
            return "chmod failed";
        uint8_t data[SECTOR_BYTES] = {0x42};
        // The file is writable by now, but the write needs an exclusive lock, and `other` still
        // holds a shared one. The failed upgrade is answered as write protection.
        if (disk->write(0, 4, 1, data) != STATUS_WRITE_PROTECTED)
            return "write beside another reader not refused";
        other.reset();
        // The same call succeeds once the other reader is gone, so the upgrade is tried again at a
        // later write.
        if (disk->write(0, 4, 1, data) != STATUS_OK)
            return "write once alone failed";
        // After the first write the lock is exclusive and stays so: new readers are kept out too.
        if (ImageLock::take(p, false, error))
            return "shared lock granted beside the writer";
        return "";
    });
}

TEST_F(ImageKinds, TheWorkCopyOfADskImageIsHiddenBesideItWhileItIsOpen)
{
    if (!have_tool("dskform"))
        GTEST_SKIP() << "dskform missing";
    std::string p = dskform("d.dsk", "edsk");
    std::string error;
    auto disk = open_disk_image(p, "", error);
    ASSERT_NE(disk, nullptr) << error;
    // The name is a dot, the image's name, a tag and the process number, then an ending that
    // differs. The leading dot sorts it before "d.dsk", so it is names[0].
    const std::string work = ".d.dsk.tarnwick-work-" + std::to_string(getpid()) + "-";
    auto names = names_in_dir();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].rfind(work, 0), 0u) << names[0];
    auto data = pattern(8);
    ASSERT_EQ(disk->write(0, 0, 1, data.data()), STATUS_OK);
    ASSERT_TRUE(disk->flush(error)) << error;
    // The write-back must neither use up the work copy nor leave a second one: the same two names
    // are listed as before.
    EXPECT_EQ(names_in_dir(), names);
    disk.reset();
    EXPECT_EQ(names_in_dir(), std::vector<std::string>{"d.dsk"});

    // In a directory that takes no new file, it goes to $TMPDIR.
    std::string tmp = path("tmp");
    ASSERT_EQ(mkdir(tmp.c_str(), 0777), 0);
    // mkdir's mode is cut down by the umask; chmod sets the full 0777, so any user can create
    // files there.
    ASSERT_EQ(chmod(tmp.c_str(), 0777), 0);
    // Without write permission on the directory no file can be created beside the image, which
    // forces the other place.
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    std::string failure = with_permissions_counting([&]() -> std::string {
        setenv("TMPDIR", tmp.c_str(), 1);
        std::string why;
        auto ro = open_disk_image(p, "", why);
        if (!ro)
            return "open: " + why;
        auto found = names_in(tmp);
        // `ro` is still open at this point, so its work copy must be there, and nothing else with
        // it.
        if (found.size() != 1 || found[0].rfind(".d.dsk.tarnwick-work-", 0) != 0)
            return "no work copy alone in $TMPDIR";
        return "";
    });
    EXPECT_EQ(failure, "");
    // Write permission is needed again for TearDown to remove what is in the directory.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
}

TEST_F(ImageKinds, WhatAKilledRunLeftIsRemovedWhereAWorkCopyGoesAndNowhereElse)
{
    if (!have_tool("dskform"))
        GTEST_SKIP() << "dskform missing";
    // A child that exits at once supplies a process number that was real and is no longer running.
    // waitpid matters: until it is collected, an ended child still counts as an existing process.
    pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    const std::string dead = std::to_string(pid), alive = std::to_string(getpid());
    // The process number inside the name tells leftovers from files in use. `dead_new` belongs to
    // another file than d.dsk, so the clean-up cannot go by the image's name; `live_work` carries
    // this process's number and must stay.
    const std::string dead_work = ".d.dsk.tarnwick-work-" + dead + "-abcdef",
                      dead_new = ".PROG.tarnwick-new-" + dead + "-123456",
                      live_work = ".e.dsk.tarnwick-work-" + alive + "-abcdef";
    make(dead_work, 100);
    make(dead_new, 100);
    make(live_work, 100);
    std::string error;
    // A raw image is worked on in place: its folder is not read.
    auto raw = open_disk_image(make("a.mgt", 819200), "", error);
    ASSERT_NE(raw, nullptr) << error;
    // Byte order puts capitals before small letters, so ".PROG..." comes before ".d.dsk...".
    EXPECT_EQ(names_in_dir(), (std::vector<std::string>{dead_new, dead_work, live_work, "a.mgt"}));
    // A .dsk image's work copy goes beside it: the dead runs' files go.
    std::string p = dskform("d.dsk", "edsk");
    auto dsk = open_disk_image(p, "", error);
    ASSERT_NE(dsk, nullptr) << error;
    auto names = names_in_dir();
    // The new work copy, the live process's file and the two images: the two dead files are gone
    // and nothing else is.
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0].rfind(".d.dsk.tarnwick-work-" + alive + "-", 0), 0u) << names[0];
    EXPECT_EQ(std::vector<std::string>(names.begin() + 1, names.end()),
              (std::vector<std::string>{live_work, "a.mgt", "d.dsk"}));
}

TEST_F(ImageKinds, ARawImageResizedByAnotherProgramFailsAtTheNextAccessAndIsNeverWritten)
{
    struct Case {
        const char *name;
        size_t size, changed_to;
    };
    // Shorter, longer and empty files are all covered; the size is compared with the size at the
    // open, so even another valid image size counts as a change.
    const Case cases[] = {
        {"cut.mgt", 819200, 409600},   // to a size a start would take for another geometry
        {"short.img", 819200, 1000},   // to one no start takes
        {"long.mgt", 409600, 409601},  // longer
        {"gone.img", 204800, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string p = make(c.name, c.size, 0x33);
        std::string error;
        auto disk = open_disk_image(p, "", error);
        ASSERT_NE(disk, nullptr) << error;
        ASSERT_EQ(truncate(p.c_str(), static_cast<off_t>(c.changed_to)), 0);
        auto data = pattern(1);
        std::vector<uint8_t> back(SECTOR_BYTES);
        // Reading, writing and formatting each notice the change. Cylinder 39 is used because it
        // exists in all these geometries, even the 40-cylinder one, so the address itself is not
        // at fault.
        EXPECT_EQ(disk->read(0, 0, 1, back.data()), STATUS_CONTROLLER);
        EXPECT_EQ(disk->write(0, 39, 10, data.data()), STATUS_CONTROLLER);
        uint8_t fields[40] = {};
        EXPECT_EQ(disk->format_track(0, 39, fields), STATUS_CONTROLLER);
        // The refused calls must not have put the file back to its old length.
        EXPECT_EQ(bytes_of(p).size(), c.changed_to);
        EXPECT_FALSE(disk->flush(error));
        EXPECT_EQ(error, p + " changed size on the disk");
        // Told once: the disk can then be taken out.
        EXPECT_TRUE(disk->flush(error));
        // Back at its size, the image serves again.
        ASSERT_EQ(truncate(p.c_str(), static_cast<off_t>(c.size)), 0);
        EXPECT_EQ(disk->write(0, 39, 10, data.data()), STATUS_OK);
        EXPECT_TRUE(disk->flush(error)) << error;
    }
}

// An image removed, or replaced under its name by another file, while it
// is open: its flush writes nothing (not into the file that has lost the
// name, nor over the one put there, nor a new one under the name) and
// fails with what happened, raw and .dsk alike.
TEST_F(ImageKinds, AnImageRemovedOrReplacedWhileOpenIsNotWrittenBack)
{
    for (const std::string name : {"a.mgt", "a.dsk"}) {
        for (const bool replaced : {false, true}) {
            SCOPED_TRACE(name + (replaced ? " replaced" : " removed"));
            const std::string p = path(name), other = path("other");
            std::string error;
            // Makes an 80x2 image of either kind by the program's own code, so the .dsk case needs
            // no dskform.
            ASSERT_TRUE(create_formatted_image(p, "", 80, 2, true, error)) << error;
            auto disk = open_disk_image(p, "", error);
            ASSERT_NE(disk, nullptr) << error;
            // An open descriptor keeps the old file reachable after it has lost its name, so its
            // bytes can be checked at the end.
            const int old_file = open(p.c_str(), O_RDONLY);
            const std::vector<uint8_t> before = bytes_of(p);
            std::ofstream(other, std::ios::binary) << "another file";
            ASSERT_EQ(replaced ? rename(other.c_str(), p.c_str()) : unlink(p.c_str()), 0);
            const auto data = pattern(7);
            // The change may be seen at the write or at the flush.
            (void)disk->write(0, 5, 1, data.data());
            EXPECT_FALSE(disk->flush(error));
            EXPECT_EQ(error, p + (replaced ? " was replaced on the disk by another file" : " was removed from the disk"));
            if (replaced) {
                const std::vector<uint8_t> now = bytes_of(p);
                EXPECT_EQ(std::string(now.begin(), now.end()), "another file");
            } else {
                // The flush must not bring the removed image back under its name.
                EXPECT_NE(access(p.c_str(), F_OK), 0);
            }
            // One byte more than the old size, so that a file that had grown would give a longer
            // read and fail the comparison.
            std::vector<uint8_t> old_bytes(before.size() + 1);
            EXPECT_EQ(pread(old_file, old_bytes.data(), old_bytes.size(), 0), static_cast<ssize_t>(before.size()));
            old_bytes.resize(before.size());
            EXPECT_EQ(old_bytes, before);
            close(old_file);
            disk.reset();
            // Clears the name for the next round, where create_formatted_image makes the image
            // anew. When the image was removed there is nothing to delete, and the result is not
            // looked at.
            std::remove(p.c_str());
        }
    }
}

// A raw image is read a group of tracks (40 KB) at a time, the first time
// one of its sectors is read; a sector written before its group is read
// keeps what was written.
TEST_F(ImageKinds, ARawImageReadsAGroupOfTracksAtItsFirstReadAndKeepsWhatWasWrittenBefore)
{
    std::string p = make("lazy.mgt", 819200, 0x44);
    std::string error;
    auto disk = open_disk_image(p, "", error);
    ASSERT_NE(disk, nullptr) << error;
    // bytes_loaded() belongs to RawImage and not to the general image type, so the test needs the
    // real type.
    const auto *raw = dynamic_cast<const RawImage *>(disk.get());
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->bytes_loaded(), 0);
    const auto data = pattern(6);
    ASSERT_EQ(disk->write(0, 10, 5, data.data()), STATUS_OK);
    // A whole sector is written, so nothing of the old content has to be read for it.
    EXPECT_EQ(raw->bytes_loaded(), 0);
    std::vector<uint8_t> back(SECTOR_BYTES);
    ASSERT_EQ(disk->read(0, 10, 6, back.data()), STATUS_OK);
    EXPECT_EQ(back, std::vector<uint8_t>(SECTOR_BYTES, 0x44));
    // The group is 8 tracks of 5120 bytes, 40960 in all. The sector written before is left out, as
    // its bytes in the file are already out of date: 40960 - 512 = 40448.
    EXPECT_EQ(raw->bytes_loaded(), 8 * 5120 - SECTOR_BYTES);
    ASSERT_EQ(disk->read(0, 10, 5, back.data()), STATUS_OK);
    EXPECT_EQ(back, data);
    ASSERT_TRUE(disk->flush(error)) << error;
    std::vector<uint8_t> expected(819200, 0x44);
    // Head 0, cylinder 10, sector 5 is sector 204 counted from 0, at byte 104448.
    std::copy(data.begin(), data.end(), expected.begin() + (10 * 2 * 10 + 4) * SECTOR_BYTES);
    EXPECT_EQ(bytes_of(p), expected);
}

// Cut short within a command, after its size check: a track not read yet
// that lies past the new end fails, nothing is written, the flush tells
// it; with its size back the image reads what the file holds.
TEST_F(ImageKinds, ARawImageCutShortWithinACommandFailsAtATrackNotReadYet)
{
    std::string p = make("cut.mgt", 819200, 0x33);
    std::string error;
    auto disk = open_disk_image(p, "", error);
    ASSERT_NE(disk, nullptr) << error;
    std::vector<uint8_t> back(SECTOR_BYTES);
    // Loads the first group of tracks, which covers the sector written next at byte 10240; the far
    // track read later is not loaded yet.
    ASSERT_EQ(disk->read(0, 0, 1, back.data()), STATUS_OK);
    const auto data = pattern(2);
    ASSERT_EQ(disk->write(0, 1, 1, data.data()), STATUS_OK);
    ASSERT_EQ(truncate(p.c_str(), 409600), 0);
    // This track starts at 1590 x 512 = 814080, past the new end at 409600, and it is not in
    // memory, so the read has nothing to answer from.
    EXPECT_EQ(disk->read(1, 79, 1, back.data()), STATUS_CONTROLLER);
    EXPECT_EQ(disk->write(0, 2, 1, data.data()), STATUS_CONTROLLER);
    EXPECT_FALSE(disk->flush(error));
    EXPECT_EQ(error, p + " changed size on the disk");
    // The write accepted before the cut must not reach the file either: all that is left still
    // holds the first fill.
    EXPECT_EQ(bytes_of(p), std::vector<uint8_t>(409600, 0x33));
    ASSERT_EQ(truncate(p.c_str(), 819200), 0);
    // Reads 0x33 and not the pattern, so the pending write was dropped and the sector comes from
    // the file again.
    ASSERT_EQ(disk->read(0, 1, 1, back.data()), STATUS_OK);
    EXPECT_EQ(back, std::vector<uint8_t>(SECTOR_BYTES, 0x33));
    ASSERT_EQ(disk->read(1, 79, 1, back.data()), STATUS_OK);
    // The file was lengthened by truncate, and the part cut off before comes back as zeros, not as
    // 0x33.
    EXPECT_EQ(back, std::vector<uint8_t>(SECTOR_BYTES, 0));
    EXPECT_TRUE(disk->flush(error)) << error;
}

TEST(LibdskErrors, BecomeTheNearestBiosStatus)
{
    // Several libdsk errors share one status: write protection is 3 for both RDONLY and ACCESS,
    // and "not ready" and "timeout" are both 128. An unknown error becomes 0x20, the controller
    // failure.
    const std::pair<dsk_err_t, int> cases[] = {
        {DSK_ERR_OK, 0},        {DSK_ERR_RDONLY, 3},      {DSK_ERR_ACCESS, 3},     {DSK_ERR_CHANGED, 6},
        {DSK_ERR_NOTRDY, 128},  {DSK_ERR_TIMEOUT, 128},   {DSK_ERR_DATAERR, 10},   {DSK_ERR_CORRUPT, 11},
        {DSK_ERR_BADFMT, 12},   {DSK_ERR_BADMEDIA, 12},   {DSK_ERR_NOADDR, 4},     {DSK_ERR_NODATA, 4},
        {DSK_ERR_SEEKFAIL, 0x40}, {DSK_ERR_OVERRUN, 8},   {DSK_ERR_BADPARM, 1},    {DSK_ERR_CTRLR, 0x20},
        {DSK_ERR_UNKNOWN, 0x20},
    };
    for (const auto &[err, status] : cases)
        EXPECT_EQ(bios_status_of(err, 0), status) << err;
    // With DSK_ERR_SYSERR the second argument, an errno value, decides. An errno with no nearer
    // match, such as EIO here, ends as the controller failure 0x20.
    EXPECT_EQ(bios_status_of(DSK_ERR_SYSERR, EROFS), 3);
    EXPECT_EQ(bios_status_of(DSK_ERR_SYSERR, ENXIO), 128);
    EXPECT_EQ(bios_status_of(DSK_ERR_SYSERR, EIO), 0x20);
}

TEST_F(ImageKinds, BlankImageIsEightHundredKOfZerosAndNeverReplacesAFile)
{
    std::string error;
    ASSERT_TRUE(create_blank_image(path("blank.mgt"), error)) << error;
    auto b = bytes_of(path("blank.mgt"));
    EXPECT_EQ(b.size(), 819200u);
    EXPECT_EQ(std::count(b.begin(), b.end(), 0), 819200);
    // The existing file is far from a valid image, and still it must be refused and keep its 10
    // bytes: that the name is taken is reason enough.
    make("taken.mgt", 10, 1);
    EXPECT_FALSE(create_blank_image(path("taken.mgt"), error));
    EXPECT_EQ(bytes_of(path("taken.mgt")).size(), 10u);
}

} // namespace
