// Menu item 4: files packed from one disk into a temporary archive, the
// disk changed with F2 at the prompt, the archive unpacked onto the new
// disk, and the temporary archive gone on every way out.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive_fixture.h"
#include "console/console.h"
#include "platform/pcdrive.h"

namespace {

// Fixture with a second disk waiting outside the drive. A test prepares `target` first, and after
// the change reads the result through `disk` and the entry helpers, which then see the target.
class DiskCopy : public ArchiveTest {
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        // F2 puts the prepared target into drive A: as a disk change does;
        // what the disk taken out holds is kept.
        set_f2_handler([this] {
            // Uses up the name that change_disk() types after F2; the answer itself is ignored.
            console().ask_bottom_line("image: ");
            // The target can go in only once: after the first change the pointer is empty, and a
            // further F2 changes nothing.
            if (!target)
                return;
            // Saved while `disk` still points to the source, because the next steps make it point
            // to the target.
            taken_out = disk->image();
            taken_out_writes = disk->writes;
            // The raw pointer has to be taken before the move below empties `target`.
            disk = target.get();
            bay.insert(0, std::move(target), true);
            // Without this, sectors cached from the source could be taken for the target's.
            vol().forget_cache();
        });
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it must be gone before the fixture is.
        set_f2_handler(nullptr);
        ArchiveTest::TearDown();
    }
    // Keys that change the disk at the prompt and take the change.
    static std::string change_disk() { return "\x1bOQtarget\n "; }
    // Files in the PC drive's current directory whose names start VORN.
    std::vector<std::string> temporary_files() const
    {
        // A search with rfind at position 0 matches only the start of a name, so VORN further
        // along does not count.
        std::vector<std::string> found;
        DIR *d = ::opendir(pc_dir.c_str());
        while (dirent *de = ::readdir(d))
            if (std::string(de->d_name).rfind("VORN", 0) == 0)
                found.push_back(de->d_name);
        ::closedir(d);
        return found;
    }

    // Owned here until F2 hands it to the drive bay; null from then on.
    std::unique_ptr<MemoryDiskette> target = std::make_unique<MemoryDiskette>();
    Bytes taken_out;
    unsigned taken_out_writes = 0;
};

TEST_F(DiskCopy, ChosenFilesReachTheOtherDisk)
{
    files->add_code(1, "ONE", images(1, 1));
    files->add_opentype(2, "TWO", images(40, 2));
    files->add_code(3, "THREE", images(2, 3));
    // Read now, since after the command the same calls would read the target disk.
    Bytes one_data = data_of(1), three_data = data_of(3);
    // The last 46 bytes of the directory entry (210-255), which must survive the trip through the
    // archive unchanged.
    Bytes three_area(entry_at(3) + 210, entry_at(3) + 256);
    Bytes source_image = disk->image();
    // A file already on the target: the copies go to the free entries after it.
    DiskBuilder{*target}.add_code(1, "THERE", images(1, 9));

    // Choose THREE and ONE; change the disk; take the change.
    keys("\x1b[B\x1b[B\r\x1b[A\x1b[A\rx" + change_disk() + "y ");
    spec_to_spec(session());
    EXPECT_FALSE(con->keys_left());
    EXPECT_NE(output().find("\n2 files copied, 0 skipped, 0 failed.\nPress any key."), std::string::npos);
    EXPECT_EQ(taken_out, source_image);
    // The source is only read: same image as before and no sector written.
    EXPECT_EQ(taken_out_writes, 0u);

    // THREE holds 1024 bytes and a sector carries 510, so it takes three sectors, and the figure
    // steps through 33, 66 and 100.
    EXPECT_NE(output().find("Reading 'THREE     ' :   0%\b\b\b\b  0\b\b\b 33\b\b\b 66\b\b\b100\n"), std::string::npos);
    EXPECT_NE(output().find("\n\nChange disk in A: then press any key."), std::string::npos);
    EXPECT_NE(output().find("Saving 'THREE     ' :   0%\b"), std::string::npos);
    EXPECT_EQ(entry_at(1)[entry::TYPE], KIND_CODE);
    // Copies land in the order of choosing, not of the source directory: THREE was picked first
    // and takes entry 2, ONE takes entry 3.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(entry_at(2) + 1), 10), "THREE     ");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(entry_at(3) + 1), 10), "ONE       ");
    // TWO was never chosen, so the entry after the two copies stays free.
    EXPECT_EQ(entry_at(4)[entry::TYPE], 0);
    EXPECT_EQ(data_of(2), three_data);
    EXPECT_EQ(Bytes(entry_at(2) + 210, entry_at(2) + 256), three_area);
    EXPECT_EQ(data_of(3), one_data);
    expect_sound_chain(2);
    expect_sound_chain(3);
    EXPECT_TRUE(temporary_files().empty());
}

TEST_F(DiskCopy, MsdosDiskAsTargetIsRefused)
{
    files->add_code(1, "ONE", images(1, 1));
    target->image()[0] = MSDOS_MARK;
    // Copied after the mark is set, so that the comparison at the end shows any change made by the
    // command itself.
    Bytes target_image = target->image();
    keys("\rx" + change_disk() + "  ");
    spec_to_spec(session());
    EXPECT_NE(output().find("\nThis is a MSDOS disk!\nPress any key to continue."), std::string::npos);
    EXPECT_EQ(output().find("Saving"), std::string::npos);
    // A refused target counts the chosen file as failed, not as skipped.
    EXPECT_NE(output().find("\n0 files copied, 0 skipped, 1 failed.\nPress any key."), std::string::npos);
    EXPECT_EQ(disk->image(), target_image);
    EXPECT_EQ(disk->writes, 0u);
    EXPECT_FALSE(con->keys_left());
    EXPECT_TRUE(temporary_files().empty());
}

TEST_F(DiskCopy, SourceLeftInTheDriveAsksBeforeEachFile)
{
    files->add_code(1, "ONE", images(1, 1));
    files->add_code(2, "TWO", images(1, 2));
    files->add_code(3, "THREE", images(1, 3));
    Bytes two = data_of(2);
    // Y rewrites ONE from the archive; N ends the copy before THREE.
    keys("\r\r\rx yn" " ");
    spec_to_spec(session());
    // One question each for ONE and TWO. The declined TWO is the one skipped file; THREE is never
    // reached and appears in no total.
    EXPECT_EQ(count_of("already exists. Overwrite (Y/N)?"), 2u);
    EXPECT_EQ(output().find("'THREE     ' already exists."), std::string::npos);
    EXPECT_NE(output().find("\n1 file copied, 1 skipped, 0 failed.\nPress any key."), std::string::npos);
    EXPECT_EQ(entry_at(1)[entry::TYPE], KIND_CODE);
    EXPECT_EQ(entry_at(2)[entry::TYPE], KIND_CODE);
    EXPECT_EQ(data_of(2), two);
    EXPECT_FALSE(con->keys_left());
    EXPECT_TRUE(temporary_files().empty());
}

TEST_F(DiskCopy, TargetWithTooFewEntriesGetsTheFilesThatFit)
{
    files->add_code(1, "ONE", images(1, 1));
    files->add_code(2, "TWO", images(1, 2));
    DiskBuilder builder{*target};
    // Fills entries 1 to 79 with empty files, which leaves entry 80 as the only free one: ONE gets
    // it and TWO fails.
    for (unsigned n = 1; n <= 79; ++n)
        builder.add_code(n, ("T" + std::to_string(n)).c_str(), {});
    keys("\r\rx" + change_disk() + "y  ");
    spec_to_spec(session());
    EXPECT_NE(output().find("No free directory entries!\nPress any key.\n1 file copied, 0 skipped, 1 failed."),
              std::string::npos);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(entry_at(80) + 1), 3), "ONE");
    EXPECT_FALSE(con->keys_left());
    EXPECT_TRUE(temporary_files().empty());
}

TEST_F(DiskCopy, FailedPackingEndsBeforeTheDiskChange)
{
    put_file(*disk, 1, KIND_CODE, "BAD", {{4, 1}});
    // The chain has one sector but the entry now claims two, so packing runs out of chain before
    // the count is met.
    set_entry_sectors(entry_at(1), 2);
    // One key for the error and one for the closing line; no disk change is typed because that
    // prompt must not appear.
    keys("\rx " " ");
    spec_to_spec(session());
    EXPECT_NE(output().find("\nFile corrupt!\nPress any key."), std::string::npos);
    EXPECT_EQ(output().find("Change disk"), std::string::npos);
    EXPECT_NE(output().find("\n0 files copied, 0 skipped, 1 failed.\nPress any key."), std::string::npos);
    EXPECT_FALSE(con->keys_left());
    EXPECT_TRUE(temporary_files().empty());
}

TEST_F(DiskCopy, FailedUnpackingLeavesNoTemporaryFile)
{
    files->add_code(1, "ONE", images(1, 1));
    // Set before the command runs, as the target leaves this pointer at the change.
    target->write_protected = true;
    // After the change, n declines the retry on the protected disk and the last key closes the
    // command.
    keys("\rx" + change_disk() + "yn ");
    spec_to_spec(session());
    EXPECT_NE(output().find("Disk is write-protected. Try again (Y/N)?"), std::string::npos);
    EXPECT_FALSE(con->keys_left());
    EXPECT_TRUE(temporary_files().empty());
}

TEST_F(DiskCopy, ProgramEndingAtTheChangePromptLeavesNoTemporaryFile)
{
    files->add_code(1, "ONE", images(1, 1));
    // The keys run out at the change prompt, after packing. The exception leaves through
    // spec_to_spec, and the temporary archive has to be removed on that way out too.
    keys("\rx");
    EXPECT_THROW(spec_to_spec(session()), KeyboardEnded);
    EXPECT_TRUE(temporary_files().empty());
}

TEST_F(DiskCopy, NoTemporaryNameIsReported)
{
    files->add_code(1, "ONE", images(1, 1));
    ASSERT_EQ(::mkdir(pc_path("GONE").c_str(), 0755), 0);
    ASSERT_EQ(pc_chdir("C:\\GONE"), 0);
    // The current PC directory has now been deleted under the program, so no file can be created
    // in it and the error text is that of a missing directory.
    ASSERT_EQ(::rmdir(pc_path("GONE").c_str()), 0);
    keys("\rx " " ");
    spec_to_spec(session());
    EXPECT_NE(output().find("\fCannot make temporary file on C: (No such file or directory).\nPress any key."),
              std::string::npos);
    EXPECT_FALSE(con->keys_left());
}

TEST_F(DiskCopy, NothingChosenMakesNoTemporaryFile)
{
    files->add_code(1, "ONE", images(1, 1));
    // No key is supplied for a closing prompt: with nothing chosen the command must return without
    // asking for one.
    keys("x");
    spec_to_spec(session());
    EXPECT_EQ(output().find("Change disk"), std::string::npos);
    EXPECT_TRUE(temporary_files().empty());
}

} // namespace
