// Viewing as data, with no console: an archive's flag and record headers,
// and where a refused or cut archive leaves the listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/archive_builders.h"
#include "ops/view.h"

namespace {

using Outcome = ArchiveContents::Outcome;

// One archive and what viewing it must give. The names matter even when the outcome is not Listed,
// since the records read before the trouble are kept.
struct ViewCase {
    const char *what;
    Bytes archive;
    Outcome outcome;
    std::vector<std::string> names; // of the records listed
};

// The first record has a data block and the second has none, so the listing must step over data to
// find the second header and also accept a record without any.
Bytes two_files(uint8_t flag = PLAIN)
{
    return archive_of({record_of(record_header(KIND_CODE, "one", 2), {stored_block(images(2, 1))}),
                       record_of(record_header(KIND_SNAP48, "two", 0), {})},
                      flag, 0x01);
}
// Shortens its own copy, so the caller's archive stays whole. keep must not exceed the size, or
// zeros would be added at the end.
Bytes cut(Bytes b, size_t keep)
{
    b.resize(keep);
    return b;
}

class ViewArchive : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ViewArchive, ListsTheRecordsItCanRead)
{
    const ViewCase &c = GetParam();
    ArchiveBytesIn in(c.archive.data(), c.archive.size());
    ArchiveContents got = view_archive(in);
    EXPECT_EQ(got.outcome, c.outcome) << c.what;
    std::vector<std::string> names;
    for (const RecordHeader &h : got.records)
        names.push_back(h.name());
    EXPECT_EQ(names, c.names) << c.what;
}

// A missing flag is an unknown flag, but a good flag with nothing after it is the end of the file.
// A record is listed once its header is read: the cut at 500 bytes falls in its data and still
// leaves "one". Without the end byte both names are there, yet the outcome is EndOfFile. The tests
// are named by index because the descriptions contain spaces, which a test name cannot.
INSTANTIATE_TEST_SUITE_P(
    Archives, ViewArchive,
    ::testing::Values(ViewCase{"two files", two_files(), Outcome::Listed, {"one       ", "two       "}},
                      ViewCase{"marked compressed", two_files(COMPRESSED), Outcome::Listed,
                               {"one       ", "two       "}},
                      ViewCase{"empty file", {}, Outcome::UnknownFlag, {}},
                      ViewCase{"flag of 2", {2, 0}, Outcome::UnknownFlag, {}},
                      ViewCase{"no record after the flag", {0}, Outcome::EndOfFile, {}},
                      ViewCase{"cut inside the first block", cut(two_files(), 500), Outcome::EndOfFile,
                               {"one       "}},
                      ViewCase{"without the end byte", cut(two_files(), two_files().size() - 1), Outcome::EndOfFile,
                               {"one       ", "two       "}}),
    [](const auto &test_param) { return std::to_string(test_param.index); });

TEST(ViewArchive, FlagAndHeadersAreKept)
{
    Bytes area(46);
    // A value other than zero, so that losing or clearing this area would show in the comparison.
    area[8] = 10;
    Bytes arch = archive_of({record_of(record_header(KIND_BASIC, "run", 12, area), {})}, COMPRESSED);
    ArchiveBytesIn in(arch.data(), arch.size());
    ArchiveContents got = view_archive(in);
    EXPECT_EQ(got.flag, COMPRESSED);
    ASSERT_EQ(got.records.size(), 1u);
    // Compares the whole header of record::SIZE bytes, not just the name, so the fields that the
    // listing does not show must be kept as well.
    EXPECT_EQ(Bytes(got.records[0].bytes, got.records[0].bytes + record::SIZE), record_header(KIND_BASIC, "run", 12, area));
}

} // namespace
