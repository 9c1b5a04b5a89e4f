// DOS drives, directories, path splitting, directory search and files,
// served by host directories.
#include "platform/pcdrive.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/folder_index.h"
#include "platform/hidden_files.h"
#include "platform/pc_source.h"

namespace {

struct PcDrive {
    std::string root;                  // host directory of the drive's root
    std::vector<std::string> current;  // current directory, part by part
    bool lent = false;                 // root is a typed Linux path's directory
};
std::map<int, PcDrive> drives;
int current_drive = 2;

bool is_sep(char c) { return c == '\\' || c == '/'; }

bool is_directory(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A DOS path taken apart: its drive and the directory parts from the
// drive's root. False when it names a drive that does not exist.
bool resolve(const char *path, int &drive, std::vector<std::string> &parts)
{
    drive = current_drive;
    if (std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        drive = std::toupper(static_cast<unsigned char>(path[0])) - 'A';
        path += 2;
    }
    auto it = drives.find(drive);
    if (it == drives.end())
        return false;
    if (is_sep(*path))
        parts.clear();
    else
        parts = it->second.current;
    std::string part;
    for (const char *p = path;; ++p) {
        if (*p && !is_sep(*p)) {
            part += *p;
            continue;
        }
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
        if (!*p)
            break;
    }
    return true;
}

// What the lookup of a name learnt of the entry itself: that it is there
// (and no symbolic link), that there is none, or nothing.
enum class Seen { Nothing, Entry, NoEntry };

// The name in `folder` that `part` stands for: itself when it exists,
// else the first entry (in name order) equal to it but for letter case,
// as DOS names are; else itself (a file about to be made). A folder
// whose index rules out any such entry gives `part` without a look: the
// index holds every name of the folder as it stands, so there is none.
std::string entry_named(const std::string &folder, const std::string &part, Seen &seen)
{
    seen = Seen::Nothing;
    if (folder_index_rules_out(folder, part)) {
        seen = Seen::NoEntry;
        return part;
    }
    struct stat st;
    if (::lstat((folder + "/" + part).c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode))
            seen = Seen::Entry;
        return part;
    }
    std::string found = folder_entry_like(folder, part);
    if (!found.empty())
        return found;
    seen = Seen::NoEntry;
    return part;
}

// The host path of a drive's directory parts; the parts are changed to the
// names found on the host. `last` tells what was learnt of the last one.
std::string host_of(int drive, std::vector<std::string> &parts, Seen &last)
{
    std::string host = drives[drive].root;
    last = Seen::Nothing;
    for (auto &p : parts) {
        p = entry_named(host, p, last);
        host += "/" + p;
    }
    return host;
}

std::string host_of(int drive, std::vector<std::string> &parts)
{
    Seen last;
    return host_of(drive, parts, last);
}

// DOS wildcard matching of one name, letters compared without case.
bool glob(const char *p, const char *n)
{
    for (; *p; ++p, ++n) {
        if (*p == '*') {
            for (const char *rest = n;; ++rest) {
                if (glob(p + 1, rest))
                    return true;
                if (!*rest)
                    return false;
            }
        }
        if (!*n)
            return false;
        if (*p != '?' && std::toupper(static_cast<unsigned char>(*p)) !=
                             std::toupper(static_cast<unsigned char>(*n)))
            return false;
    }
    return !*n;
}

void copy_cut(char *dest, const std::string &src, int size)
{
    size_t n = std::min(src.size(), static_cast<size_t>(size - 1));
    std::memcpy(dest, src.data(), n);
    dest[n] = 0;
}

int next_match(ffblk *block)
{
    while (!block->pending.empty()) {
        std::string name = block->pending.back();
        block->pending.pop_back();
        struct stat st;
        if (::stat((block->folder + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        copy_cut(block->ff_name, name, sizeof block->ff_name);
        block->ff_fsize = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
        block->ff_dev = st.st_dev;
        block->ff_ino = st.st_ino;
        return 0;
    }
    return -1;
}

} // namespace

void pc_drives_reset(const std::string &c_dir)
{
    drives.clear();
    drives[2] = PcDrive{c_dir, {}};
    current_drive = 2;
}

bool pc_add_drive(char letter, const std::string &dir, std::string &error)
{
    int d = std::toupper(static_cast<unsigned char>(letter)) - 'A';
    if (d < 2 || d > 25) {
        error = std::string("drive ") + letter + ": cannot be a PC drive (use C to Z)";
        return false;
    }
    char *real = ::realpath(dir.c_str(), nullptr);
    if (!real || !is_directory(real)) {
        std::free(real);
        error = "'" + dir + "' is not a directory";
        return false;
    }
    drives[d] = PcDrive{real, {}};
    std::free(real);
    return true;
}

int pc_getdisk() { return current_drive; }

void pc_setdisk(int drive)
{
    if (drives.count(drive))
        current_drive = drive;
}

int pc_getcurdir(int drive, char *directory)
{
    int d = drive == 0 ? current_drive : drive - 1;
    auto it = drives.find(d);
    if (it == drives.end())
        return -1;
    std::string text;
    for (const auto &p : it->second.current)
        text += (text.empty() ? "" : "\\") + p;
    copy_cut(directory, text, MAXDIR);
    return 0;
}

int pc_chdir(const char *path)
{
    int drive;
    std::vector<std::string> parts;
    if (!resolve(path, drive, parts) || !is_directory(host_of(drive, parts)))
        return -1;
    drives[drive].current = parts;
    return 0;
}

int pc_fnsplit(const char *path, char *drive, char *dir, char *name, char *ext)
{
    int flags = 0;
    std::string rest = path;
    std::string d, di, n, e;
    if (rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') {
        d = rest.substr(0, 2);
        rest = rest.substr(2);
        flags |= DRIVE;
    }
    size_t last_sep = rest.find_last_of("\\/");
    if (last_sep != std::string::npos) {
        di = rest.substr(0, last_sep + 1);
        rest = rest.substr(last_sep + 1);
        flags |= DIRECTORY;
    }
    if (rest == "." || rest == "..") {
        di += rest;
        flags |= DIRECTORY;
        rest.clear();
    }
    size_t dot = rest.find_last_of('.');
    if (dot != std::string::npos) {
        e = rest.substr(dot);
        rest = rest.substr(0, dot);
        flags |= EXTENSION;
    }
    n = rest;
    if (!n.empty())
        flags |= FILENAME;
    if ((n + e).find_first_of("*?") != std::string::npos)
        flags |= WILDCARDS;
    if (drive)
        copy_cut(drive, d, MAXDRIVE);
    if (di.size() >= MAXDIR)
        flags |= DIRECTORY_CUT;
    if (dir)
        copy_cut(dir, di, MAXDIR);
    if (name)
        copy_cut(name, n, MAXFILE);
    if (ext)
        copy_cut(ext, e, MAXEXT);
    return flags;
}

namespace {

// Whether a typed PC name is a Linux path rather than a DOS one.
bool is_linux_path(const char *typed)
{
    if (typed[0] == '~')
        return true;
    const bool dos_drive = std::isalpha(static_cast<unsigned char>(typed[0])) && typed[1] == ':';
    return !dos_drive && std::strchr(typed, '/');
}

// "~" or "~USER" at the start of a path as the home directory it stands
// for; false when there is no such user.
bool expand_home(std::string &path)
{
    if (path.empty() || path[0] != '~')
        return true;
    const size_t end = path.find('/');
    const std::string user = path.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    const char *home = nullptr;
    if (user.empty())
        home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd *pw = user.empty() ? ::getpwuid(::getuid()) : ::getpwnam(user.c_str());
        if (!pw)
            return false;
        home = pw->pw_dir;
    }
    path = home + (end == std::string::npos ? std::string() : path.substr(end));
    return true;
}

} // namespace

TypedPcPath::TypedPcPath(const char *typed, int pc_drive)
{
    if (is_linux_path(typed)) {
        enter_linux_directory(typed, pc_drive);
        return;
    }
    char dir[MAXDIR], base[MAXFILE], ext[MAXEXT];
    int parts = pc_fnsplit(typed, nullptr, dir, base, ext);
    std::snprintf(name, sizeof name, "%s%s", base, ext);
    if (!(parts & DIRECTORY))
        return;
    const char letter = static_cast<char>('A' + pc_drive);
    saved[0] = letter;
    saved[1] = ':';
    saved[2] = '\\';
    if (pc_getcurdir(pc_drive + 1, saved + 3) != 0)
        saved[3] = 0;
    char target[MAXDIR + 2] = {letter, ':', 0};
    std::strcat(target, dir);
    where = target;
    // A directory part that was cut would name another directory.
    error = parts & DIRECTORY_CUT ? ENAMETOOLONG : pc_chdir(target) != 0 ? ENOENT : 0;
    in_directory = error == 0;
}

void TypedPcPath::enter_linux_directory(const char *typed, int pc_drive)
{
    name[0] = 0;
    std::string path = typed;
    const size_t last = path.rfind('/');
    // "~" alone is a directory with no name in it.
    const bool no_name = last == std::string::npos;
    where = no_name ? path : path.substr(0, last + 1);
    const std::string last_part = no_name ? std::string() : path.substr(last + 1);
    // A path that ends in a directory names no file in it.
    if (last_part.empty() || last_part.size() > NAME_MAX) {
        error = last_part.empty() ? EISDIR : ENAMETOOLONG;
        return;
    }
    std::string dir = where;
    if (!expand_home(dir)) {
        error = ENOENT;
        return;
    }
    if (dir.empty() || dir[0] != '/')
        dir = pc_host_path("") + "/" + dir;
    char *real = ::realpath(dir.c_str(), nullptr);
    const bool found = real && is_directory(real);
    if (found)
        dir = real;
    std::free(real);
    if (!found) {
        error = errno == ENAMETOOLONG ? ENAMETOOLONG : ENOENT;
        return;
    }
    std::memcpy(name, last_part.c_str(), last_part.size() + 1);
    auto it = drives.find(pc_drive);
    if (it == drives.end()) {
        error = ENOENT;
        return;
    }
    // The drive's current directory is made its root's again at the end.
    saved[0] = static_cast<char>('A' + pc_drive);
    saved[1] = ':';
    saved[2] = '\\';
    if (pc_getcurdir(pc_drive + 1, saved + 3) != 0)
        saved[3] = 0;
    saved_root = it->second.root;
    lent_drive = pc_drive;
    it->second = PcDrive{dir, {}, true};
}

TypedPcPath::~TypedPcPath()
{
    if (lent_drive >= 0) {
        drives[lent_drive] = PcDrive{saved_root, {}, false};
        pc_chdir(saved);
    }
    if (in_directory)
        pc_chdir(saved);
}

std::string pc_linux_directory()
{
    auto it = drives.find(current_drive);
    return it != drives.end() && it->second.lent ? it->second.root : std::string();
}

bool pc_wildcard_match(const char *pattern, const char *name)
{
    std::string p = pattern;
    if (p == "*.*")
        return true;
    if (glob(p.c_str(), name))
        return true;
    // "NAME.*" also matches NAME without an extension, as under DOS.
    if (p.size() >= 2 && p.compare(p.size() - 2, 2, ".*") == 0 && !std::strchr(name, '.'))
        return glob(p.substr(0, p.size() - 2).c_str(), name);
    return false;
}

int pc_findfirst(const char *pattern, ffblk *block)
{
    block->pending.clear();
    block->folder = pc_host_path("");
    DIR *dir = ::opendir(block->folder.c_str());
    if (!dir)
        return -1;
    // Names starting with a dot are the host's hidden files, which the
    // search leaves out as DOS leaves out hidden ones (unless the pattern
    // itself starts with a dot).
    bool hidden_too = pattern[0] == '.';
    while (dirent *de = ::readdir(dir)) {
        if ((de->d_name[0] != '.' || hidden_too) && pc_wildcard_match(pattern, de->d_name))
            block->pending.push_back(de->d_name);
    }
    ::closedir(dir);
    // Matches come in name order; pending is used from its back.
    std::sort(block->pending.begin(), block->pending.end(), std::greater<>());
    return next_match(block);
}

int pc_findnext(ffblk *block) { return next_match(block); }

FILE *pc_fopen_match(const ffblk &block)
{
    // The search took regular files only; one swapped for a FIFO since is
    // not waited for.
    long long size;
    bool regular;
    FILE *f = open_pc_input((block.folder + "/" + block.ff_name).c_str(), size, regular);
    if (!f && !regular)
        errno = ENXIO;
    return f;
}

std::string pc_host_path(const char *path)
{
    int drive;
    std::vector<std::string> parts;
    if (!resolve(path, drive, parts))
        return std::string();
    return host_of(drive, parts);
}

FILE *pc_fopen(const char *path, const char *mode)
{
    std::string host = pc_host_path(path);
    if (host.empty() || is_directory(host))
        return nullptr;
    if (std::strcmp(mode, "r") != 0 && std::strcmp(mode, "rb") != 0)
        folder_index_forget(directory_of(host));
    return std::fopen(host.c_str(), mode);
}

PcLookup pc_look_up(const char *path)
{
    PcLookup found;
    int drive;
    std::vector<std::string> parts;
    if (!resolve(path, drive, parts))
        return found;
    Seen last;
    found.host = host_of(drive, parts, last);
    // The lookup's own look at the entry answers, when it had one.
    found.exists = last == Seen::Nothing ? ::access(found.host.c_str(), F_OK) == 0 : last == Seen::Entry;
    found.absent = last == Seen::NoEntry;
    return found;
}

int pc_remove(const char *path)
{
    std::string host = pc_host_path(path);
    if (host.empty())
        return -1;
    folder_index_forget(directory_of(host));
    return std::remove(host.c_str());
}

int pc_mkstemp(char *name_template)
{
    size_t len = std::strlen(name_template);
    if (len < 6 || std::strcmp(name_template + len - 6, "XXXXXX") != 0)
        return -1;
    std::string host = pc_host_path(name_template);
    if (host.size() < 6)
        return -1;
    folder_index_forget(directory_of(host));
    int fd = ::mkstemp(host.data());
    if (fd < 0)
        return -1;
    ::close(fd);
    std::memcpy(name_template + len - 6, host.data() + host.size() - 6, 6);
    return 0;
}
