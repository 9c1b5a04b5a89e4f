// What the tests that run the real program share: its outcome, waiting for it, and a scratch directory for each test.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

struct Outcome {
    int status = -1; // exit status, or 128 + signal
    std::string out, err;
};

inline std::string contents_of(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits for the run `pid` to end: its status, and what it wrote to the
// files `out` and `err`.
inline Outcome outcome_of(pid_t pid, const std::string &out, const std::string &err)
{
    int status;
    waitpid(pid, &status, 0);
    Outcome r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = contents_of(out);
    r.err = contents_of(err);
    return r;
}

// The program under test, by its absolute path (the tests run it in
// other folders): TARNWICK_BIN, which CTest sets, else the tarnwick that
// the build made in the folder above the test programs' own. "" when
// there is neither: the test then fails (a test not run is no pass).
inline std::string program_under_test()
{
    std::string bin;
    if (const char *named = std::getenv("TARNWICK_BIN")) {
        bin = named;
    } else {
        char self[4096];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        const std::string here(self, n > 0 ? static_cast<size_t>(n) : 0);
        const size_t tests = here.rfind('/');
        const size_t build = tests == std::string::npos ? tests : here.rfind('/', tests - 1);
        if (build != std::string::npos)
            bin = here.substr(0, build) + "/tarnwick";
    }
    char *real = bin.empty() ? nullptr : realpath(bin.c_str(), nullptr);
    const std::string found = real && access(real, X_OK) == 0 ? real : "";
    std::free(real);
    return found;
}

#define ASSERT_PROGRAM_UNDER_TEST(bin)                                                                                   \
    ASSERT_FALSE((bin).empty()) << "no program to test: TARNWICK_BIN is not set and no tarnwick was built beside "      \
                                   "the test programs"

// The program under test (program_under_test(); without one the test
// fails) and a scratch directory, /tmp/tarnwick-KIND-XXXXXX, made for each
// test and removed after it. A fixture's own SetUp() goes on only when
// this one has neither skipped nor failed (ready()).
class RealProgramTest : public ::testing::Test {
protected:
    explicit RealProgramTest(const char *kind) : scratch_kind(kind) {}
    void SetUp() override
    {
        program = program_under_test();
        ASSERT_PROGRAM_UNDER_TEST(program);
        // Keys written to a program that has already ended (a refused
        // start) must not end the test.
        std::signal(SIGPIPE, SIG_IGN);
        std::string tmpl = "/tmp/tarnwick-" + std::string(scratch_kind) + "-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        scratch = tmpl;
    }
    void TearDown() override
    {
        if (!scratch.empty())
            (void)!std::system(("rm -rf '" + scratch + "'").c_str());
    }
    bool ready() const { return !IsSkipped() && !HasFatalFailure(); }

    std::string program, scratch;

private:
    const char *scratch_kind;
};
