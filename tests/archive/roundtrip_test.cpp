// Every file of a disk packed with menu item 5 and unpacked onto a blank
// disk: the same directory listing, the same entries (but where their
// sectors lie), and the same data in every sector.
#include "archive_fixture.h"
#include "formats/names.h"
#include "menus/cat_disk.h"
#include "menus/select_files.h"
#include "ops/select.h"

namespace {

struct FileCopy {
    Bytes head, area, data;
};

class RoundTrip : public ArchiveTest {
protected:
    // Lays a disk with every kind of file: chains in blocks of one to
    // several, on both sides, in order and scattered; entries over two
    // directory tracks.
    unsigned fill_source()
    {
        unsigned n = 0;
        Bytes prog;
        for (unsigned line = 10; line <= 200; line += 10) {
            Bytes l = basic_line(line, {0xF5, "\"round trip\"", 0x0D});
            prog.insert(prog.end(), l.begin(), l.end());
        }
        files->add_basic(++n, "hello", prog, 40);
        uint8_t *e = files->add_basic(++n, "auto", prog);
        // The header at the start of the data says so too.
        put16(e + entry::AUTO_RUN, 10);
        put16(disk->sector_data(e[entry::FIRST_TRACK], e[entry::FIRST_SECTOR]) + (entry::AUTO_RUN - entry::HEADER), 10);
        files->add_code(++n, "screen", images(14, 1), 16384);
        files->add_code(++n, "big code", images(80, 2), 24000);
        files->add_opentype(++n, "open", images(137, 3));
        files->add_with_header(++n, KIND_NUMBER_ARRAY, "numbers", images(1, 4), 0, 0, 0);
        files->add_with_header(++n, KIND_STRING_ARRAY, "strings", Bytes(30, 'x'), 0, 0, 0);
        uint8_t *snap = files->add_file(++n, KIND_SNAP128, "snap128", images(265, 5));
        for (int i = 220; i < 242; ++i)
            snap[i] = static_cast<uint8_t>(i * 3);
        files->add_file(++n, KIND_SNAP48, "snap48", images(97, 6));
        files->add_file(++n, 0x47, "flags", images(3, 7));
        put_file(*disk, ++n, KIND_CODE, "empty", {});
        put_file(*disk, ++n, KIND_CODE, "scattered", {{200, 3}, {150, 7}, {130, 1}, {199, 10}});
        while (n < 30) {
            ++n;
            files->add_code(n, ("c" + std::to_string(n)).c_str(), images(n % 4 + 1, n), static_cast<uint16_t>(n));
        }
        return n;
    }
    FileCopy copy_of(unsigned n)
    {
        const uint8_t *e = entry_at(n);
        return FileCopy{Bytes(e, e + 13), Bytes(e + 210, e + 256), data_of(n)};
    }
    std::string listing()
    {
        con->clear_output();
        keys(" ");
        vol().forget_cache();
        cat_disk(vol());
        return output();
    }
};

TEST_F(RoundTrip, PackingEveryFileAndUnpackingOntoABlankDiskGivesTheSameDisk)
{
    unsigned count = fill_source();
    std::string before = listing();
    std::vector<FileCopy> source;
    for (unsigned n = 1; n <= count; ++n)
        source.push_back(copy_of(n));

    keys(std::string(count, '\r') + "xALL.PAK\r ");
    vol().forget_cache();
    pack(session());
    ASSERT_FALSE(con->keys_left());
    ASSERT_EQ(output().find("corrupt"), std::string::npos) << output();

    new_disk();
    EXPECT_EQ(unpack_file(session(), "ALL.PAK", 0), 0) << output();
    EXPECT_EQ(listing(), before);
    for (unsigned n = 1; n <= count; ++n) {
        FileCopy now = copy_of(n);
        EXPECT_EQ(now.head, source[n - 1].head) << "entry " << n;
        EXPECT_EQ(now.area, source[n - 1].area) << "entry " << n;
        EXPECT_EQ(now.data, source[n - 1].data) << "entry " << n;
        expect_sound_chain(n);
    }
    EXPECT_EQ(entry_at(count + 1)[entry::TYPE], 0);
}

} // namespace
