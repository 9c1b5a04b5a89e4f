// tarnwick info: the kind, geometry, files and free space of images of
// every kind, as lines and as JSON; the directory tracks the files' maps
// and chains agree with, and the warning when those in use differ.
#include <string>
#include <vector>

#include "cli_run.h"
#include "sample_disks.h"

namespace {

class Info : public CliRun {
protected:
    // A blank image made by `new ARGS...` and given the files `names`
    // (each of `sizes` bytes of noise) with the same --dir-tracks.
    void make(const std::string &image, const std::vector<std::string> &new_args, const std::string &dir_tracks,
              const std::vector<size_t> &sizes)
    {
        std::vector<std::string> args{"new", image};
        args.insert(args.end(), new_args.begin(), new_args.end());
        args.insert(args.end(), {"--dir-tracks", dir_tracks});
        ASSERT_EQ(tarnwick(args).status, 0);
        std::vector<std::string> put{"put", image, "--dir-tracks", dir_tracks};
        for (size_t i = 0; i < sizes.size(); ++i) {
            std::string bytes(sizes[i], '\0');
            for (size_t k = 0; k < bytes.size(); ++k)
                bytes[k] = static_cast<char>(k * 131 + i);
            write_file("f" + std::to_string(i), bytes);
            put.push_back("f" + std::to_string(i));
        }
        if (!sizes.empty()) {
            ASSERT_EQ(tarnwick(put).status, 0);
        }
    }
};

TEST_F(Info, TellsTheDiskAsLinesAndAsJson)
{
    write_image("a.mgt", *sample_disk());
    Outcome r = tarnwick({"info", "a.mgt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "kind: raw image, sides alternating\n"
                     "tracks: 80\n"
                     "sides: 2\n"
                     "directory tracks: 4\n"
                     "files: 5\n"
                     "free: 776 Kbytes\n"
                     "maps and chains agree with: 4 directory tracks (5 of 5 files)\n");
    r = tarnwick({"info", "--json", "a.mgt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "{\"kind\": \"raw image, sides alternating\", \"tracks\": 80, \"sides\": 2, \"dir_tracks\": 4, "
                     "\"files\": 5, \"free_kbytes\": 776, \"agreed_dir_tracks\": 4, \"agreeing_files\": 5}\n");
}

// Each kind of image with its own geometry; the free space is ls -l's.
TEST_F(Info, EveryKindOfImageWithItsGeometry)
{
    const struct {
        const char *image;
        std::vector<std::string> new_args;
        const char *dir_tracks;
        const char *head; // the first three lines
    } cases[] = {
        {"a.mgt", {}, "4", "kind: raw image, sides alternating\ntracks: 80\nsides: 2\n"},
        {"a.img", {}, "5", "kind: raw image, side after side\ntracks: 80\nsides: 2\n"},
        {"a.dsk", {"--tracks", "40", "--sides", "1"}, "1", "kind: libdsk dsk\ntracks: 40\nsides: 1\n"},
        {"a.edsk", {"--sides", "1"}, "3", "kind: libdsk edsk\ntracks: 80\nsides: 1\n"},
    };
    for (const auto &c : cases) {
        make(c.image, c.new_args, c.dir_tracks, {3000, 20});
        Outcome r = tarnwick({"info", c.image, "--dir-tracks", c.dir_tracks});
        EXPECT_EQ(r.status, 0) << c.image;
        EXPECT_EQ(r.err, "") << c.image;
        const std::string ls = tarnwick({"ls", "-l", c.image, "--dir-tracks", c.dir_tracks}).out;
        const std::string free = ls.substr(ls.rfind('\n', ls.size() - 2) + 1);
        EXPECT_EQ(r.out, c.head + std::string("directory tracks: ") + c.dir_tracks + "\nfiles: 2\nfree: " +
                             free.substr(0, free.find(' ')) + " Kbytes\n" +
                             "maps and chains agree with: " + c.dir_tracks + " directory tracks (2 of 2 files)\n")
            << c.image;
    }
}

// A disk made with 6 directory tracks read as one of the default 4, and
// the other way round: the files agree with the count they were written
// under, and the warning names it.
TEST_F(Info, WarnsWhenTheDirectoryTracksInUseDisagree)
{
    make("six.mgt", {}, "6", {30000, 32, 6912});
    Outcome r = tarnwick({"info", "six.mgt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\ndirectory tracks: 4\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nmaps and chains agree with: 6 directory tracks (3 of 3 files)\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "tarnwick: six.mgt: warning: the maps and chains of 3 of 3 files agree with 6 directory tracks, "
                     "not the 4 in use (--dir-tracks 6)\n");
    r = tarnwick({"info", "six.mgt", "--dir-tracks", "6", "--json"});
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("\"dir_tracks\": 6, \"files\": 3,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"agreed_dir_tracks\": 6, \"agreeing_files\": 3}"), std::string::npos) << r.out;

    // Read with 6, a disk of 4 takes data sectors for entries: the files
    // still tell the 4.
    make("four.mgt", {}, "4", {30000, 32, 6912});
    r = tarnwick({"info", "four.mgt", "--dir-tracks", "6"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\nmaps and chains agree with: 4 directory tracks (3 of "), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("agree with 4 directory tracks, not the 6 in use (--dir-tracks 4)\n"), std::string::npos)
        << r.err;
}

// No file to tell by, or none whose map and chain agree under any count.
TEST_F(Info, NoCountWithoutAFileThatAgrees)
{
    make("blank.mgt", {}, "4", {});
    Outcome r = tarnwick({"info", "blank.mgt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\nfiles: 0\nfree: 780 Kbytes\nmaps and chains agree with: no count (no file to tell by)\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(tarnwick({"info", "blank.mgt", "--json"}).out.find("\"agreed_dir_tracks\": null, \"agreeing_files\": 0}"),
              std::string::npos);

    // The one file's map names a sector its chain does not take; its
    // chain runs on past its sector count.
    for (int damage = 0; damage < 2; ++damage) {
        auto disk = sample_disk();
        DiskBuilder b{*disk};
        for (unsigned n : {1, 2, 5, 6, 7})
            disk->sector_data(entry_track(n), entry_sector(n))[entry_offset(n)] = 0;
        b.next_bit = 40;
        uint8_t *e = b.add_code(1, "one", Bytes(100, 1));
        if (damage == 0)
            e[entry::MAP + 6] |= 0x80;
        else
            disk->sector_data(e[entry::FIRST_TRACK], e[entry::FIRST_SECTOR])[LINK_SECTOR] = 9;
        write_image("odd.mgt", *disk);
        r = tarnwick({"info", "odd.mgt"});
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("\nmaps and chains agree with: no count (none of 1 files)\n"), std::string::npos)
            << damage << r.out;
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(Info, Refusals)
{
    write_image("a.mgt", *sample_disk());
    const struct {
        std::vector<std::string> args;
        int status;
        const char *err;
    } cases[] = {
        {{"info"}, 2, "tarnwick: info: which image? (tarnwick info --help)\n"},
        {{"info", "a.mgt", "b.mgt"}, 2, "tarnwick: info: one image only (tarnwick info --help)\n"},
        {{"info", "a.mgt", "--dir-tracks", "0"}, 2,
         "tarnwick: info: --dir-tracks wants a number of tracks from 1 to 79, not '0' (tarnwick info --help)\n"},
        {{"info", "a.mgt", "--long"}, 2, nullptr},
        {{"info", "none.mgt"}, 2, nullptr},
    };
    for (const auto &c : cases) {
        Outcome r = tarnwick(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back();
        if (c.err)
            EXPECT_EQ(r.err, c.err);
        else
            EXPECT_NE(r.err, "");
        EXPECT_EQ(r.out, "");
    }
}

} // namespace
