// One readdir per folder for the case-blind name lookups of the PC drive,
// kept valid by the folder's identity and modification time.
#include "platform/folder_index.h"

#include <dirent.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>

#include <cctype>
#include <map>

#include "platform/hidden_files.h"

namespace {

struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    long long mtime_ns = -1;
    bool operator==(const Stamp &o) const { return dev == o.dev && ino == o.ino && mtime_ns == o.mtime_ns; }
};

struct Index {
    Stamp stamp;
    // Read so soon after the folder's last change that a change just after
    // the read may have kept the time: not used until that time is past.
    bool racy = false;
    long long racy_window = 0;
    std::map<std::string, std::string> names; // upper-case name -> first name in name order
};

std::map<std::string, Index> indexes;

// A file system keeps a folder's time in steps: a folder read within one
// step of its last change may change again under the same time. The steps
// are a clock tick (a few ms) but 2 s on FAT.
constexpr unsigned long EXFAT_MAGIC_NUMBER = 0x2011BAB0; // not in every linux/magic.h

long long racy_ns(const std::string &folder)
{
    struct statfs fs;
    const bool fat = ::statfs(folder.c_str(), &fs) == 0 &&
                     (fs.f_type == MSDOS_SUPER_MAGIC || static_cast<unsigned long>(fs.f_type) == EXFAT_MAGIC_NUMBER);
    return fat ? 2'000'000'000 : 20'000'000;
}

bool stamp_of(const std::string &folder, Stamp &s)
{
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0)
        return false;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return true;
}

long long now_ns()
{
    struct timespec t;
    ::clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::string upper(const std::string &name)
{
    std::string u = name;
    for (char &c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

void take(Index &index, const std::string &name)
{
    auto [it, fresh] = index.names.emplace(upper(name), name);
    if (!fresh && name < it->second)
        it->second = name;
}

// The index of `folder`, read again unless its stamp still holds.
const Index *current_index(const std::string &folder)
{
    Stamp now;
    if (!stamp_of(folder, now))
        return nullptr;
    Index &index = indexes[folder];
    if (index.stamp == now && index.racy && now_ns() - now.mtime_ns > index.racy_window)
        index.racy = false;
    if (index.stamp == now && !index.racy)
        return &index;
    index.names.clear();
    // The stamp is taken before the read: a change during it shows at the
    // next lookup.
    index.stamp = now;
    index.racy_window = racy_ns(folder);
    index.racy = now_ns() - now.mtime_ns <= index.racy_window;
    // The same read removes what killed runs left there, for this run.
    if (DIR *dir = ::opendir(folder.c_str())) {
        while (dirent *de = ::readdir(dir))
            if (!remove_if_stale(folder, de->d_name))
                take(index, de->d_name);
        ::closedir(dir);
        note_cleaned(folder);
    }
    return &index;
}

} // namespace

std::string folder_entry_like(const std::string &folder, const std::string &name)
{
    const Index *index = current_index(folder);
    if (!index)
        return "";
    auto it = index->names.find(upper(name));
    return it == index->names.end() ? "" : it->second;
}

FolderAddition::FolderAddition(const std::string &f) : folder(f), current(false)
{
    auto it = indexes.find(folder);
    Stamp now;
    current = it != indexes.end() && stamp_of(folder, now) && now == it->second.stamp;
}

void FolderAddition::added(const std::string &name)
{
    auto it = indexes.find(folder);
    if (it == indexes.end())
        return;
    Stamp now;
    if (current && stamp_of(folder, now)) {
        // The folder's new time is this program's own change.
        take(it->second, name);
        it->second.stamp = now;
        it->second.racy = false;
    } else {
        indexes.erase(it);
    }
}

void folder_index_forget(const std::string &folder) { indexes.erase(folder); }
