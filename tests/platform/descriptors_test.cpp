// Descriptors: every file the platform layer opens for a job is closed
// when the job is done, so that a long batch never runs out of them.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "platform/disk_image.h"
#include "platform/dsk_bytes.h"
#include "platform/image_lock.h"
#include "platform/pc_source.h"
#include "platform/pcdrive.h"

namespace {

// The descriptors this process has open.
int open_descriptors()
{
    int n = 0;
    if (DIR *d = opendir("/proc/self/fd")) {
        while (dirent *de = readdir(d))
            n += de->d_name[0] != '.';
        closedir(d);
    }
    return n - 1; // the listing's own
}

class Descriptors : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/tarnwick-fds-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        pc_drives_reset(dir);
    }
    void TearDown() override { (void)!std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string path(const std::string &name) const { return dir + "/" + name; }
    std::string dir;
};

// Each job done a few times over, the way a batch does it again and
// again; the count of open descriptors is the same after as before (the
// first round may open what stays for the whole run, such as a folder's
// index).
TEST_F(Descriptors, NoJobLeavesOneOpen)
{
    {
        std::ofstream raw(path("a.mgt"), std::ios::binary);
        raw << std::string(819200, '\0');
        const auto dsk = dsk_image_bytes(80, 2, true);
        std::ofstream(path("b.edsk"), std::ios::binary)
            .write(reinterpret_cast<const char *>(dsk.data()), static_cast<std::streamsize>(dsk.size()));
        std::ofstream(path("Text.TXT")) << "some text";
    }
    ASSERT_EQ(mkdir(path("FOLDER").c_str(), 0755), 0);
    const uint8_t sector[SECTOR_BYTES] = {1, 2, 3};
    struct Job {
        const char *name;
        std::function<void()> run;
    };
    const Job jobs[] = {
        {"a durable file made", [&] {
             AtomicFile f(path("made.bin"));
             std::fputs("x", f.stream());
             EXPECT_TRUE(f.commit());
         }},
        {"a PC file made", [&] {
             AtomicFile f(path("pc.bin"), AtomicFile::Sync::RenameOnly);
             std::fputs("x", f.stream());
             EXPECT_TRUE(f.commit());
         }},
        {"a file given up", [&] {
             AtomicFile f(path("dropped.bin"));
             std::fputs("x", f.stream());
         }},
        {"a file refused", [&] {
             AtomicFile f(path("FOLDER"));
             EXPECT_EQ(f.stream(), nullptr);
         }},
        {"an image written back", [&] {
             for (const char *name : {"a.mgt", "b.edsk"}) {
                 std::string error;
                 auto disk = open_disk_image(path(name), "", error);
                 ASSERT_NE(disk, nullptr) << error;
                 EXPECT_EQ(disk->write(0, 1, 1, sector), STATUS_OK);
                 EXPECT_TRUE(disk->flush(error)) << error;
                 // Refused while this one has it.
                 EXPECT_EQ(open_disk_image(path(name), "", error), nullptr);
             }
         }},
        {"an image that cannot be opened", [&] {
             std::string error;
             EXPECT_EQ(open_disk_image(path("none.mgt"), "", error), nullptr);
             EXPECT_EQ(open_disk_image(path("Text.TXT"), "edsk", error), nullptr);
         }},
        {"an image made", [&] {
             std::string error;
             EXPECT_TRUE(create_formatted_image(path("new.dsk"), "", 40, 1, true, error)) << error;
         }},
        {"a lock probed", [&] { EXPECT_FALSE(ImageLock::held(path("a.mgt"))); }},
        {"PC files looked up, searched, read and named", [&] {
             EXPECT_EQ(pc_host_path("TEXT.txt"), path("Text.TXT"));
             ffblk f;
             EXPECT_EQ(pc_findfirst("*.TXT", &f), 0);
             PcSource source(pc_fopen_match(f), f.ff_fsize);
             EXPECT_TRUE(source);
             char name[] = "C:\\TWXXXXXX";
             EXPECT_EQ(pc_mkstemp(name), 0);
             EXPECT_EQ(pc_remove(name), 0);
         }},
    };
    for (const Job &job : jobs) {
        SCOPED_TRACE(job.name);
        job.run();
        const int before = open_descriptors();
        for (int round = 0; round < 3; ++round)
            job.run();
        EXPECT_EQ(open_descriptors(), before);
    }
}

} // namespace
