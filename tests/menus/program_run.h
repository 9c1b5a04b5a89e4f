// Running the real program (TARNWICK_BIN, set by CTest) in a scratch
// directory: started with a pipe for its keys and files for its output,
// with file permissions counting for root too, under a file size limit or under another command
// (strace), and the files it leaves.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/file_permissions.h"
#include "support/real_program.h"

// How a run is started: Launch() for a plain one, or with the changes
// chained, as in Launch().obeying_permissions().tagged("2").
struct Launch {
    // With file permissions counting, when the tests run as root too.
    bool obey_permissions = false;
    // RLIMIT_FSIZE in bytes, as `ulimit -f` sets it (0: none).
    rlim_t file_size_limit = 0;
    // A command line that the program's own is appended to (e.g. strace).
    std::vector<std::string> under;
    // Told apart from other runs at the same time: the output files are
    // out<tag> and err<tag>.
    std::string tag;

    Launch &obeying_permissions(bool yes = true)
    {
        obey_permissions = yes;
        return *this;
    }
    Launch &limit_file_size(rlim_t bytes)
    {
        file_size_limit = bytes;
        return *this;
    }
    Launch &under_command(std::vector<std::string> command)
    {
        under = std::move(command);
        return *this;
    }
    Launch &tagged(std::string name)
    {
        tag = std::move(name);
        return *this;
    }
};

// Every file of a directory (hidden ones too) with its contents.
inline std::map<std::string, std::string> files_in(const std::string &folder)
{
    std::map<std::string, std::string> all;
    if (DIR *d = opendir(folder.c_str())) {
        while (dirent *de = readdir(d)) {
            std::string n = de->d_name;
            struct stat st;
            if (n != "." && n != ".." && stat((folder + "/" + n).c_str(), &st) == 0)
                all[n] = S_ISDIR(st.st_mode) ? "<dir>" : contents_of(folder + "/" + n);
        }
        closedir(d);
    }
    return all;
}

class ProgramRun : public RealProgramTest {
protected:
    ProgramRun() : RealProgramTest("start") {}
    void SetUp() override
    {
        RealProgramTest::SetUp();
        if (!ready())
            return;
        work = scratch + "/work";
        mkdir(work.c_str(), 0755);
        mkdir((scratch + "/tmp").c_str(), 0755);
    }

    // Starts the program in the work directory with `args`; its standard
    // input is a pipe (its other end in `keys_fd`), its output and errors
    // go to files.
    pid_t start(const std::vector<std::string> &args, int &keys_fd, const Launch &how = Launch())
    {
        // Made empty before the program starts, so that no output of an
        // earlier run is taken for its own.
        for (const char *name : {"/out", "/err"})
            std::ofstream(scratch + name + how.tag, std::ios::trunc);
        int in[2];
        EXPECT_EQ(pipe(in), 0);
        pid_t pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            close(in[0]);
            close(in[1]);
            int out = open((scratch + "/out" + how.tag).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open((scratch + "/err" + how.tag).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            if (chdir(work.c_str()) != 0)
                _exit(99);
            if (how.obey_permissions && !obey_file_permissions())
                _exit(97);
            if (how.file_size_limit) {
                struct rlimit limit = {how.file_size_limit, how.file_size_limit};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    _exit(96);
            }
            std::vector<char *> argv;
            for (const auto &a : how.under)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(const_cast<char *>(program.c_str()));
            for (const auto &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            setenv("TMPDIR", (scratch + "/tmp").c_str(), 1);
            // LeakSanitizer cannot run under ptrace (strace).
            if (!how.under.empty()) {
                const char *asan = std::getenv("ASAN_OPTIONS");
                setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
            }
            execvp(argv[0], argv.data());
            _exit(98);
        }
        close(in[0]);
        keys_fd = in[1];
        return pid;
    }
    Outcome finish(pid_t pid, const std::string &tag = "")
    {
        return outcome_of(pid, scratch + "/out" + tag, scratch + "/err" + tag);
    }
    Outcome run(const std::vector<std::string> &args, const std::string &keys = "", const Launch &how = Launch())
    {
        int fd;
        pid_t pid = start(args, fd, how);
        (void)!write(fd, keys.data(), keys.size());
        close(fd);
        return finish(pid, how.tag);
    }
    // Waits until the output of the run `tag` holds `text` (true) or the
    // program has been given a few seconds for it (false).
    bool wait_for_output(const std::string &text, const std::string &tag = "") const
    {
        for (int i = 0; i < 1000; ++i) {
            if (file(scratch + "/out" + tag).find(text) != std::string::npos)
                return true;
            usleep(10000);
        }
        return false;
    }
    static std::string file(const std::string &p) { return contents_of(p); }
    void make(const std::string &name, size_t size, char fill = 0)
    {
        std::ofstream(work + "/" + name, std::ios::binary) << std::string(size, fill);
    }
    // Every file of the work directory (hidden ones too) with its contents.
    std::map<std::string, std::string> files() const { return files_in(work); }

    std::string work; // the scratch directory's work/, where the program runs
};
