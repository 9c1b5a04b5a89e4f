// A PC file read for an import gives all its bytes, whether it was read
// whole at the start or is read as a stream: a size that no longer holds
// (the file grew or shrank since it was looked at) must not cut it.
#include "platform/pc_source.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string all_of(FILE *f)
{
    std::string got;
    char block[1000];
    for (size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;)
        got.append(block, n);
    return got;
}

TEST(PcSource, GivesEveryByteOfTheFileWhateverSizeItWasToldAndHoldsOnlyAFileOfThatSize)
{
    struct Case {
        size_t length;
        long long told;
        bool held;
    } cases[] = {
        {100, 100, true},        // read whole at the start
        {100, 50, false},        // grown since it was looked at
        {100, 150, false},       // shrunk since
        {100, -1, false},        // size not known
        {0, 0, false},           // empty
        {65535, 65535, true},    // the largest held
        {70000, 70000, false},   // too large to hold
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " bytes, told " + std::to_string(c.told));
        FILE *f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        std::string bytes;
        for (size_t i = 0; i < c.length; ++i)
            bytes += static_cast<char>(i * 31 + i / 251);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        ASSERT_EQ(std::fflush(f), 0);
        std::rewind(f);
        PcSource source(f, c.told);
        EXPECT_EQ(source.whole() != nullptr, c.held);
        if (source.whole()) {
            EXPECT_EQ(std::string(reinterpret_cast<const char *>(source.whole()), source.whole_size()), bytes);
        }
        EXPECT_EQ(all_of(source.get()), bytes);
    }
}

} // namespace
