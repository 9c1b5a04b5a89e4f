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

// The program under test (TARNWICK_BIN, set by CTest; without it the test
// is skipped) and a scratch directory, /tmp/tarnwick-KIND-XXXXXX, made for
// each test and removed after it. A fixture's own SetUp() goes on only
// when this one has neither skipped nor failed (ready()).
class RealProgramTest : public ::testing::Test {
protected:
    explicit RealProgramTest(const char *kind) : scratch_kind(kind) {}
    void SetUp() override
    {
        const char *bin = std::getenv("TARNWICK_BIN");
        if (!bin)
            GTEST_SKIP() << "TARNWICK_BIN not set";
        program = bin;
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
