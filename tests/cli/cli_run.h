// Running the real program in a scratch directory: its commands with
// standard input closed, and the menu with scripted keys for the same job,
// so that the two results can be compared byte for byte.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/memory_diskette.h"
#include "support/file_permissions.h"
#include "support/real_program.h"

class CliRun : public RealProgramTest {
protected:
    CliRun() : RealProgramTest("cli") {}
    void SetUp() override
    {
        RealProgramTest::SetUp();
        if (!ready())
            return;
        dir = scratch + "/work";
        mkdir(dir.c_str(), 0755);
    }

    // `tarnwick ARGS...` in the scratch directory, standard input closed;
    // with `obey_permissions`, file permissions count when the tests run
    // as root too (a file of mode 0444 is write-protected).
    Outcome tarnwick(const std::vector<std::string> &args, bool obey_permissions = false)
    {
        return finish(launch(args, -1, obey_permissions, "run"), "run");
    }
    // `tarnwick ARGS...` with its standard output the file `output` (a
    // device such as /dev/full): `out` is empty.
    Outcome tarnwick_writing_to(const std::string &output, const std::vector<std::string> &args)
    {
        return finish(launch(args, -1, false, "to_file", "", output), "to_file");
    }
    // `tarnwick ARGS...` with standard error a terminal: `out` is what
    // the terminal got.
    Outcome tarnwick_on_terminal(const std::vector<std::string> &args)
    {
        int terminal = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(terminal, 0);
        EXPECT_EQ(grantpt(terminal), 0);
        EXPECT_EQ(unlockpt(terminal), 0);
        const std::string side = ptsname(terminal);
        pid_t pid = launch(args, -1, false, "tty", side);
        Outcome r;
        char block[4096];
        // The terminal reads as ended (EIO) once the program has gone.
        for (ssize_t n; (n = read(terminal, block, sizeof block)) > 0 || (n < 0 && errno == EINTR);)
            if (n > 0)
                r.out.append(block, static_cast<size_t>(n));
        close(terminal);
        r.status = finish(pid, "tty").status;
        return r;
    }
    // `tarnwick ARGS...` with standard input a pipe that holds `input`
    // (at most a pipe's buffer) and is then closed.
    Outcome tarnwick_reading(const std::string &input, const std::vector<std::string> &args)
    {
        int ends[2];
        EXPECT_EQ(pipe(ends), 0);
        EXPECT_EQ(write(ends[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
        close(ends[1]);
        pid_t pid = launch(args, ends[0], false, "piped");
        close(ends[0]);
        return finish(pid, "piped");
    }
    // The menu: `tarnwick ARGS...` with `keys` as its keyboard. It must
    // end by itself (X at the main menu).
    Outcome menu(const std::vector<std::string> &args, const std::string &keys)
    {
        std::string keys_file = scratch + "/keys";
        std::ofstream(keys_file, std::ios::binary) << keys;
        int in = open(keys_file.c_str(), O_RDONLY);
        pid_t pid = launch(args, in, false, "menu");
        close(in);
        return finish(pid, "menu");
    }
    // The menu started on `image` and left waiting at its main menu (its
    // keyboard a pipe kept open), so that the image is held; stop_menu()
    // ends it.
    void start_menu(const std::string &image)
    {
        int keys[2];
        ASSERT_EQ(pipe(keys), 0);
        menu_pid = launch({image}, keys[0], false, "held");
        close(keys[0]);
        menu_keys = keys[1];
        auto shown = [&] { return contents_of(scratch + "/held.out").find("X) Exit utility.") != std::string::npos; };
        for (int i = 0; i < 1000 && !shown(); ++i)
            usleep(10000);
        ASSERT_TRUE(shown());
    }
    Outcome stop_menu()
    {
        (void)!write(menu_keys, "X", 1);
        close(menu_keys);
        return finish(menu_pid, "held");
    }

    std::string path(const std::string &name) const { return dir + "/" + name; }
    std::string read_file(const std::string &name) const { return contents_of(path(name)); }
    void write_file(const std::string &name, const std::string &bytes) const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    bool exists(const std::string &name) const
    {
        struct stat st;
        return lstat(path(name).c_str(), &st) == 0;
    }
    // A disk built in memory, as a .mgt image file.
    void write_image(const std::string &name, MemoryDiskette &disk) const
    {
        write_file(name, std::string(disk.image().begin(), disk.image().end()));
    }
    // "" when two files' bytes are the same; otherwise where they first
    // differ (the bytes themselves are too many to show).
    static std::string difference(const std::string &a, const std::string &b)
    {
        if (a == b)
            return "";
        size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at])
            ++at;
        auto byte = [](const std::string &s, size_t i) {
            return i < s.size() ? std::to_string(static_cast<unsigned char>(s[i])) : std::string("end");
        };
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
               std::to_string(at) + ": " + byte(a, at) + " and " + byte(b, at);
    }
    // Copies a file of the scratch directory.
    void copy(const std::string &from, const std::string &to) const { write_file(to, read_file(from)); }
    // Every name in the scratch directory, or a directory in it (hidden
    // ones too), sorted.
    std::vector<std::string> names() const { return names_in(""); }
    std::vector<std::string> names_in(const std::string &sub) const
    {
        std::vector<std::string> all;
        if (DIR *d = opendir(sub.empty() ? dir.c_str() : path(sub).c_str())) {
            while (dirent *de = readdir(d))
                if (std::string(de->d_name) != "." && std::string(de->d_name) != "..")
                    all.push_back(de->d_name);
            closedir(d);
        }
        std::sort(all.begin(), all.end());
        return all;
    }
    // Runs a shell command in the scratch directory: true when it exits 0.
    bool shell(const std::string &command) const
    {
        return std::system(("cd '" + dir + "' && " + command + " >/dev/null 2>&1").c_str()) == 0;
    }
    static bool have(const char *tool)
    {
        return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
    }

    std::string dir; // the scratch directory's work/, where the program runs
    // When set, each run started is ended by SIGALRM after so many seconds
    // (status 128 + 14): a fault that makes it wait for ever fails the
    // test instead of hanging it.
    unsigned alarm_seconds = 0;

private:
    // Output and errors go to ROOT/TAG.out and ROOT/TAG.err, or the output
    // to the existing file `output`.
    pid_t launch(const std::vector<std::string> &args, int in, bool obey_permissions, const std::string &tag,
                 const std::string &error_terminal = "", const std::string &output = "")
    {
        pid_t pid = fork();
        if (pid == 0) {
            if (in >= 0)
                dup2(in, 0);
            else
                close(0);
            int out = output.empty() ? open((scratch + "/" + tag + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                                     : open(output.c_str(), O_WRONLY);
            int err = open((scratch + "/" + tag + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (!error_terminal.empty()) {
                setsid();
                close(err);
                err = open(error_terminal.c_str(), O_RDWR);
            }
            dup2(out, 1);
            dup2(err, 2);
            close(out);
            close(err);
            if (chdir(dir.c_str()) != 0)
                _exit(99);
            if (obey_permissions && !obey_file_permissions())
                _exit(97);
            // An alarm survives the exec: a run that hangs ends by SIGALRM.
            if (alarm_seconds)
                alarm(alarm_seconds);
            std::vector<char *> argv{const_cast<char *>(program.c_str())};
            for (const auto &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(98);
        }
        return pid;
    }
    Outcome finish(pid_t pid, const std::string &tag)
    {
        return outcome_of(pid, scratch + "/" + tag + ".out", scratch + "/" + tag + ".err");
    }

    pid_t menu_pid = -1;
    int menu_keys = -1;
};
