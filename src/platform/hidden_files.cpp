// Hidden file names with the process ID in them, and the removal of those
// of dead processes (kill(pid, 0) answering ESRCH).
#include "platform/hidden_files.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cerrno>
#include <cstdlib>
#include <set>

namespace {

const char MARK[] = ".tarnwick-";
constexpr size_t UNIQUE_LETTERS = 6; // the XXXXXX that mkstemp() replaces

// The process ID in a hidden file's name, or 0 for any other name.
pid_t owner_of(const std::string &name)
{
    size_t mark = name.rfind(MARK);
    if (name.empty() || name[0] != '.' || mark == std::string::npos || mark == 0)
        return 0;
    // KIND-PID-XXXXXX after the mark.
    const std::string rest = name.substr(mark + sizeof MARK - 1);
    size_t dash = rest.find('-');
    if (dash == std::string::npos || dash == 0 || rest.size() < dash + 3 + UNIQUE_LETTERS ||
        rest[rest.size() - UNIQUE_LETTERS - 1] != '-')
        return 0;
    const std::string digits = rest.substr(dash + 1, rest.size() - UNIQUE_LETTERS - 2 - dash);
    if (digits.empty() || digits.size() > 9)
        return 0;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return 0;
    return static_cast<pid_t>(std::atol(digits.c_str()));
}

} // namespace

std::string directory_of(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string hidden_template(const std::string &path, const char *kind)
{
    const std::string dir = directory_of(path);
    const std::string tail = MARK + std::string(kind) + "-" + std::to_string(::getpid()) + "-" +
                             std::string(UNIQUE_LETTERS, 'X');
    // The file's own name is cut where the hidden one would be longer
    // than a name can be; the tail alone tells whose it is.
    const std::string base = base_of(path).substr(0, NAME_MAX - 1 - std::min<size_t>(tail.size(), NAME_MAX - 1));
    return (dir == "/" ? "" : dir) + "/." + base + tail;
}

bool remove_if_stale(const std::string &dir, const char *name)
{
    // Most names are not hidden: passed over before any string is made.
    if (name[0] != '.')
        return false;
    pid_t owner = owner_of(name);
    if (owner <= 0 || ::kill(owner, 0) == 0 || errno != ESRCH)
        return false;
    std::string path = dir + "/" + name;
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0;
}

void remove_stale_hidden_files(const std::string &dir)
{
    DIR *d = ::opendir(dir.c_str());
    if (!d)
        return;
    while (dirent *de = ::readdir(d))
        remove_if_stale(dir, de->d_name);
    ::closedir(d);
}

namespace {

std::set<std::string> cleaned; // directories cleaned in this run

} // namespace

void note_cleaned(const std::string &dir) { cleaned.insert(dir); }

void remove_stale_hidden_files_once(const std::string &dir)
{
    if (cleaned.insert(dir).second)
        remove_stale_hidden_files(dir);
}
