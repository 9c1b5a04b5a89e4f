// The commands' habits beside mtools: an unknown command named with a
// hint, several images listed at once, the free space line, and one
// meaning per option name.
#include <string>
#include <vector>

#include "cli_run.h"
#include "sample_disks.h"

namespace {

class Habits : public CliRun {
protected:
    void SetUp() override
    {
        CliRun::SetUp();
        if (!program.empty())
            write_image("a.mgt", *sample_disk());
    }
};

TEST_F(Habits, AnUnknownCommandIsNamedWithTheNearestOne)
{
    const struct {
        std::vector<std::string> args;
        std::string told;
    } cases[] = {
        {{"lst", "a.mgt"}, "tarnwick: unknown command 'lst' (did you mean 'ls'?)\n"},
        {{"gte"}, "tarnwick: unknown command 'gte' (did you mean 'get'?)\n"},
        {{"udelete", "a.mgt"}, "tarnwick: unknown command 'udelete' (did you mean 'undelete'?)\n"},
        {{"frobnicate"}, "tarnwick: unknown command 'frobnicate' (tarnwick --help lists the commands)\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0]);
        Outcome r = tarnwick(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.told);
        EXPECT_EQ(r.out, "");
    }
    // An existing file of that name is an image, as before; so is a name
    // with a dot (a new image).
    write_file("lst", "");
    EXPECT_EQ(tarnwick({"lst"}).err.find("unknown command"), std::string::npos);
    EXPECT_EQ(tarnwick({"new.mgt", "-b"}).err.find("unknown command"), std::string::npos);
}

} // namespace
