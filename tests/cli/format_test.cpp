// tarnwick format: the image it leaves is the one the utilities' format
// leaves, in the image's own geometry; and the refusals.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "cli_run.h"
#include "sample_disks.h"

namespace {

// Formats images with the command and compares the bytes left with a copy formatted through the
// menu, or with zeros. Further tests cover the progress figure, which needs a terminal as standard
// error, and the refusals, after which an existing image must still hold its old bytes.
class Format : public CliRun {};

TEST_F(Format, LeavesTheImageTheMenuLeaves)
{
    write_image("files.mgt", *sample_disk());
    // An MS-DOS disk is formatted too, as the menu does.
    std::string msdos(819200, '\xE5');
    msdos[0] = '\xEB';
    write_file("dos.mgt", msdos);
    std::vector<std::string> images = {"files.mgt", "dos.mgt"};
    // dsktrans is needed to make the two other containers, so they are tried only where it is
    // installed; the raw images are tried in either case.
    if (have("dsktrans")) {
        ASSERT_TRUE(shell("dsktrans -itype raw -otype edsk -format mgt800 files.mgt files.edsk"));
        ASSERT_TRUE(shell("dsktrans -itype raw -otype dsk -format mgt800 dos.mgt dos.dsk"));
        images.push_back("files.edsk");
        images.push_back("dos.dsk");
    }
    for (const std::string &image : images) {
        SCOPED_TRACE(image);
        const std::string kind = image.substr(image.find('.'));
        // The copy is taken before either run formats, so both start from the same bytes; it keeps
        // the ending because the program judges the kind of image by it.
        copy(image, "by_menu" + kind);
        Outcome m = menu({"by_menu" + kind}, "81YXX");
        ASSERT_EQ(m.status, 0);
        ASSERT_EQ(m.out.find("failed"), std::string::npos);
        Outcome r = tarnwick({"format", image});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        // No progress figure: standard error is no terminal.
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(difference(read_file(image), read_file("by_menu" + kind)), "");
    }
    EXPECT_EQ(difference(read_file("files.mgt"), std::string(819200, '\0')), "");
}

// Every track of the image's own geometry, not the menu's 80 by 2.
TEST_F(Format, FormatsTheGeometryOfTheImage)
{
    // The filler is not zero, so a track left out would show; 204800 bytes is a quarter of 819200,
    // so the menu's geometry would not fit.
    write_file("small.mgt", std::string(204800, '\xE5'));
    Outcome r = tarnwick({"format", "small.mgt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(difference(read_file("small.mgt"), std::string(204800, '\0')), "");
}

// On a terminal, standard error gets the figure, ended by its line.
TEST_F(Format, AProgressFigureOnlyOnATerminal)
{
    write_file("small.mgt", std::string(204800, '\xE5'));
    Outcome r = tarnwick_on_terminal({"format", "small.mgt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("\rtarnwick: small.mgt: formatting   0%", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\rtarnwick: small.mgt: formatting  50%"), std::string::npos);
    // The program's closing newline arrives as \r\n because the terminal adds the carriage return.
    const std::string end = "\rtarnwick: small.mgt: formatting 100%\r\n";
    ASSERT_GE(r.out.size(), end.size());
    EXPECT_EQ(r.out.substr(r.out.size() - end.size()), end);
    EXPECT_EQ(difference(read_file("small.mgt"), std::string(204800, '\0')), "");
}

TEST_F(Format, Refusals)
{
    Outcome missing = tarnwick({"format", "missing.mgt"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "tarnwick: missing.mgt: No such file or directory\n");
    EXPECT_FALSE(exists("missing.mgt"));

    write_image("held.mgt", *sample_disk());
    const std::string before = read_file("held.mgt");
    start_menu("held.mgt");
    Outcome held = tarnwick({"format", "held.mgt"});
    EXPECT_EQ(held.status, 2);
    EXPECT_EQ(held.err, "tarnwick: held.mgt: in use by another program\n");
    EXPECT_EQ(stop_menu().status, 0);
    EXPECT_EQ(difference(read_file("held.mgt"), before), "");

    // held.mgt was just shown to be unchanged, so `before` serves as the reference for this copy
    // too.
    copy("held.mgt", "ro.mgt");
    chmod(path("ro.mgt").c_str(), 0444);
    Outcome ro = tarnwick({"format", "ro.mgt"}, true);
    // Status 1, not 2: the image could be opened, and the failure came only at the first track to
    // be formatted.
    EXPECT_EQ(ro.status, 1);
    EXPECT_EQ(ro.err, "tarnwick: ro.mgt: formatting cylinder 0, side 0 failed: the image is write-protected\n");
    EXPECT_EQ(difference(read_file("ro.mgt"), before), "");
}

} // namespace
