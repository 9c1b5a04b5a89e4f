// Times two jobs as whole processes in alternating pairs: the clock is read
// around the job's own processes only, and the figures are the medians of
// each side and the median of the pair ratios with their least and
// greatest. (Peak memory is not taken here: a child's figure starts from
// this process's own at its exec.)
//
//   paired_runs [-n PAIRS] [--loop N] [--before-a CMD] [--before-b CMD]
//               [--cwd-a DIR] [--cwd-b DIR] [--env-a NAME=VALUE]...
//               [--env-b NAME=VALUE]... [--stdin FILE]
//               -a CMD [-a CMD]... -b CMD [-b CMD]...
//
// A side's steps (-a or -b, in order) are run one after another, each a
// command split at blanks (no shell), its output thrown away; with --loop
// N the steps run N times, "{}" in them replaced by 0 to N-1. A side's
// --before command runs through /bin/sh ahead of it, outside the timed
// span (a copy of a blank image, an emptied folder). --cwd runs a side's
// steps in a folder, --env adds a variable to their environment (a
// preloaded library), and --stdin gives every step a file as its input
// (keys for a menu). The first pair warms
// the caches and is not counted; the side that goes first alternates.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

struct Side {
    std::vector<std::string> steps;
    std::string before;
    std::string cwd;
    std::vector<std::string> env;
    std::vector<double> ms;
};

std::vector<std::string> words_of(const std::string &command, const std::string &index)
{
    std::vector<std::string> words;
    std::istringstream in(command);
    for (std::string w; in >> w;) {
        for (size_t at; (at = w.find("{}")) != std::string::npos;)
            w.replace(at, 2, index);
        words.push_back(w);
    }
    return words;
}

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "paired_runs: %s\n", what.c_str());
    std::exit(1);
}

// One process, its output to /dev/null.
std::string input = "/dev/null";

pid_t start(const std::vector<std::string> &words, const Side &side)
{
    std::vector<char *> envp;
    for (char **e = environ; *e; ++e)
        envp.push_back(*e);
    for (const std::string &e : side.env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    std::vector<char *> argv;
    for (const std::string &w : words)
        argv.push_back(const_cast<char *>(w.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    if (!side.cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, side.cwd.c_str());
    pid_t pid;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error)
        fail(words[0] + ": " + std::strerror(error));
    return pid;
}

void finish(pid_t pid, const std::string &command)
{
    int status;
    if (::waitpid(pid, &status, 0) != pid)
        fail("wait: " + std::string(std::strerror(errno)));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail("failed: " + command);
}

double now_ms()
{
    struct timespec t;
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void run(Side &side, unsigned loop, bool counted)
{
    if (!side.before.empty() && std::system(side.before.c_str()) != 0)
        fail("failed: " + side.before);
    // The words are made before the clock starts.
    std::vector<std::pair<std::vector<std::string>, std::string>> commands;
    for (unsigned i = 0; i < loop; ++i)
        for (const std::string &step : side.steps)
            commands.emplace_back(words_of(step, loop > 1 ? std::to_string(i) : ""), step);
    const double t0 = now_ms();
    for (const auto &[words, step] : commands)
        finish(start(words, side), step);
    const double t1 = now_ms();
    if (counted)
        side.ms.push_back(t1 - t0);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

[[noreturn]] void usage()
{
    std::fprintf(stderr, "usage: paired_runs [-n PAIRS] [--loop N] [--before-a CMD] [--before-b CMD] "
                         "[--cwd-a DIR] [--cwd-b DIR] [--env-a NAME=VALUE]... [--env-b NAME=VALUE]... [--stdin FILE] "
                         "-a CMD [-a CMD]... -b CMD [-b CMD]...\n");
    std::exit(2);
}

} // namespace

int main(int argc, char **argv)
{
    unsigned pairs = 11, loop = 1;
    Side a, b;
    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        if (i + 1 >= argc)
            usage();
        const std::string value = argv[++i];
        if (opt == "-n")
            pairs = static_cast<unsigned>(std::max(1, std::atoi(value.c_str())));
        else if (opt == "--loop")
            loop = static_cast<unsigned>(std::max(1, std::atoi(value.c_str())));
        else if (opt == "--before-a")
            a.before = value;
        else if (opt == "--before-b")
            b.before = value;
        else if (opt == "--cwd-a")
            a.cwd = value;
        else if (opt == "--cwd-b")
            b.cwd = value;
        else if (opt == "--env-a")
            a.env.push_back(value);
        else if (opt == "--env-b")
            b.env.push_back(value);
        else if (opt == "--stdin")
            input = value;
        else if (opt == "-a")
            a.steps.push_back(value);
        else if (opt == "-b")
            b.steps.push_back(value);
        else
            usage();
    }
    if (a.steps.empty() || b.steps.empty())
        usage();
    for (unsigned p = 0; p <= pairs; ++p) {
        const bool counted = p > 0;
        if (p % 2 == 0) {
            run(a, loop, counted);
            run(b, loop, counted);
        } else {
            run(b, loop, counted);
            run(a, loop, counted);
        }
    }
    std::vector<double> ratios;
    for (size_t i = 0; i < a.ms.size(); ++i)
        ratios.push_back(a.ms[i] / b.ms[i]);
    const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("%9.2f ms %9.2f ms   ratio %.2f (%.2f-%.2f)\n", median(a.ms), median(b.ms), median(ratios), *lo,
                *hi);
    return 0;
}
