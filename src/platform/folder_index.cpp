// One readdir per folder for the case-blind name lookups of the PC drive,
// kept valid by the folder's identity and modification time; the folder
// is read again only for a name that has an entry like it. In a large
// folder a short name's spellings are looked up instead.
#include "platform/folder_index.h"

#include <dirent.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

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
    // A hash of every name in upper case, in order: a name not among them
    // has no entry like it; one among them is looked for in the folder.
    std::vector<uint64_t> names;
    bool has(uint64_t h) const { return std::binary_search(names.begin(), names.end(), h); }
    void add(uint64_t h) { names.insert(std::lower_bound(names.begin(), names.end(), h), h); }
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

// Letters in upper case as toupper() gives them in the C locale the
// program runs in.
unsigned char upper(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

// Eight bytes of a name with their letters a-z in upper case, as upper()
// makes them one by one; bytes from 0x80 up stay as they are.
uint64_t upper8(uint64_t x)
{
    constexpr uint64_t HIGH = 0x8080808080808080ull;
    const uint64_t low = x & ~HIGH;
    // Bit 7 of a byte of `from_a` is set when its low seven bits are 'a'
    // or more, of `past_z` when they are past 'z'; no sum carries into the
    // next byte.
    const uint64_t from_a = low + 0x1F1F1F1F1F1F1F1Full, past_z = low + 0x0505050505050505ull;
    const uint64_t letters = from_a & ~past_z & ~x & HIGH;
    return x - (letters >> 2);
}

// A hash of the name in upper case, eight bytes at a time.
uint64_t hash_of(const char *name)
{
    const size_t length = std::strlen(name);
    uint64_t h = 14695981039346656037ull ^ length;
    auto mix = [&h](uint64_t word) {
        h = (h ^ upper8(word)) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    };
    size_t at = 0;
    for (; at + 8 <= length; at += 8) {
        uint64_t word;
        std::memcpy(&word, name + at, 8);
        mix(word);
    }
    if (at < length) {
        // The last bytes: from the eight that end the name when it has
        // eight, else one by one.
        uint64_t word = 0;
        if (length >= 8) {
            std::memcpy(&word, name + length - 8, 8);
            word >>= 8 * (at + 8 - length);
        } else {
            for (size_t i = 0; i < length; ++i)
                word |= static_cast<uint64_t>(static_cast<unsigned char>(name[i])) << (8 * i);
        }
        mix(word);
    }
    return h;
}

bool same_ignoring_case(const char *a, const char *b)
{
    for (; *a && *b; ++a, ++b)
        if (upper(*a) != upper(*b))
            return false;
    return !*a && !*b;
}

// The first name in `folder` (in name order) equal to `name` but for case.
std::string first_like(const std::string &folder, const std::string &name)
{
    std::string found;
    if (DIR *dir = ::opendir(folder.c_str())) {
        while (dirent *de = ::readdir(dir))
            if (same_ignoring_case(name.c_str(), de->d_name) && (found.empty() || found > de->d_name))
                found = de->d_name;
        ::closedir(dir);
    }
    return found;
}

// A folder this large (about 7,000 names on ext4) takes milliseconds to
// read whole; there a name of few letters is looked for by trying each of
// its spellings, one lstat() each, unless an index of the folder holds.
constexpr off_t LARGE_FOLDER_BYTES = 256 * 1024;
constexpr size_t MOST_TRIED_LETTERS = 6; // 64 spellings

bool is_large(const std::string &folder)
{
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && st.st_size >= LARGE_FOLDER_BYTES;
}

// The first (in name order) of the spellings of `name`, letters a-z in
// either case, that `folder` has, or "" when it has none of them; false
// when `name` has too many letters to try them all.
bool first_spelling(const std::string &folder, const std::string &name, std::string &found)
{
    std::vector<size_t> letters;
    for (size_t i = 0; i < name.size(); ++i)
        if (upper(name[i]) >= 'A' && upper(name[i]) <= 'Z')
            letters.push_back(i);
    if (letters.size() > MOST_TRIED_LETTERS)
        return false;
    found.clear();
    std::string spelling = name;
    for (unsigned mask = 0; mask < 1u << letters.size(); ++mask) {
        for (size_t k = 0; k < letters.size(); ++k) {
            const unsigned char u = upper(name[letters[k]]);
            spelling[letters[k]] = static_cast<char>(mask >> k & 1u ? u : u + ('a' - 'A'));
        }
        struct stat st;
        if (::lstat((folder + "/" + spelling).c_str(), &st) == 0 && (found.empty() || spelling < found))
            found = spelling;
    }
    return true;
}

// Whether `index` still tells the names of a folder whose stamp is `now`.
bool holds(Index &index, const Stamp &now)
{
    if (index.stamp == now && index.racy && now_ns() - now.mtime_ns > index.racy_window)
        index.racy = false;
    return index.stamp == now && !index.racy;
}

// The index held for `folder` when it still holds, with one look at the
// folder's stamp; nullptr when none is held or the folder has changed.
const Index *holding_index(const std::string &folder)
{
    auto it = indexes.find(folder);
    Stamp now;
    return it != indexes.end() && stamp_of(folder, now) && holds(it->second, now) ? &it->second : nullptr;
}

// The index of `folder`, read again unless its stamp still holds.
const Index *current_index(const std::string &folder)
{
    Stamp now;
    if (!stamp_of(folder, now))
        return nullptr;
    Index &index = indexes[folder];
    if (holds(index, now))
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
                index.names.push_back(hash_of(de->d_name));
        ::closedir(dir);
        std::sort(index.names.begin(), index.names.end());
        note_cleaned(folder);
    }
    return &index;
}

} // namespace

std::string folder_entry_like(const std::string &folder, const std::string &name)
{
    const Index *index = holding_index(folder);
    if (!index) {
        std::string found;
        if (is_large(folder) && first_spelling(folder, name, found))
            return found;
        index = current_index(folder);
    }
    if (!index || !index->has(hash_of(name.c_str())))
        return "";
    return first_like(folder, name);
}

bool folder_index_rules_out(const std::string &folder, const std::string &name)
{
    const Index *index = holding_index(folder);
    return index && !index->has(hash_of(name.c_str()));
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
        it->second.add(hash_of(name.c_str()));
        it->second.stamp = now;
        it->second.racy = false;
    } else {
        indexes.erase(it);
    }
}

void folder_index_forget(const std::string &folder) { indexes.erase(folder); }
