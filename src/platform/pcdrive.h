// The PC drive: DOS drive letters standing for host directories, with a
// current drive, a current directory per drive, the DOS path splitter,
// the directory search with DOS wildcards, and file access by DOS path.
#pragma once

#include <limits.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Drive numbers count from 0 = A:. A: and B: are the diskette drives and
// are never PC drives. C: is the directory the program was started in.
void pc_drives_reset(const std::string &c_dir);
// Maps a letter (C to Z) to a host directory; false with a reason when the
// directory does not exist or the letter is not allowed.
bool pc_add_drive(char letter, const std::string &dir, std::string &error);

// The current DOS drive, and selecting it (a letter without a directory
// behind it is not selected; read pc_getdisk() back to find out).
int pc_getdisk();
void pc_setdisk(int drive);

// The current directory of a drive (0 = the current drive, 1 = A:, ...),
// without drive or leading backslash, '\' between its parts: "" for the
// root. Returns 0, or -1 for a drive that does not exist.
int pc_getcurdir(int drive, char *directory);
// Changes the current directory of the drive the path names (or of the
// current drive). `\` and `/` both separate; ".." works and stops at the
// drive's root. Returns 0, or -1 when there is no such directory.
int pc_chdir(const char *path);

// The DOS path splitter: drive ("C:"), directory (with its trailing
// backslash), base name and extension (with its dot), each cut to the
// sizes below; the result holds the flags of the parts present, and
// DIRECTORY_CUT when the directory part was longer than its size.
constexpr int MAXDRIVE = 3, MAXDIR = 66, MAXFILE = 9, MAXEXT = 5;
enum : int { WILDCARDS = 1, EXTENSION = 2, FILENAME = 4, DIRECTORY = 8, DRIVE = 16, DIRECTORY_CUT = 32 };
int pc_fnsplit(const char *path, char *drive, char *dir, char *name, char *ext);

// A PC file name as the user typed it. A DOS-style name's drive part is
// dropped, since PC files always live on the PC drive; its directory part
// is made the current directory of the PC drive for as long as this
// lives, and the former one is made current again at the end. A name that
// holds a '/' (and starts with no drive letter) or starts with '~' is a
// Linux path instead: absolute, or relative to the PC drive's current
// directory, "~" and "~USER" expanded, its last part kept whole; the PC
// drive stands at its directory for as long as this lives.
class TypedPcPath {
public:
    TypedPcPath(const char *typed, int pc_drive);
    ~TypedPcPath();
    TypedPcPath(const TypedPcPath &) = delete;
    TypedPcPath &operator=(const TypedPcPath &) = delete;
    // The base name and extension, each cut as the path splitter cuts it
    // (a Linux path's last part whole).
    char name[NAME_MAX + 1];
    // Why the typed directory part was not made current: 0 when it was
    // (or none was typed), ENOENT when it names no directory, ENAMETOOLONG
    // when it is longer than a directory part can be (or a Linux path's
    // last part longer than a file name), EISDIR when a Linux path ends in
    // a directory ("~", "dir/"). The name is then neither looked for nor
    // written anywhere.
    int directory_error() const { return error; }
    // The name where it was typed: the PC drive's letter, the directory
    // part as typed and the name ("C:\NOWHERE\X.TXT").
    std::string shown() const { return where + name; }

private:
    void enter_linux_directory(const char *typed, int pc_drive);

    bool in_directory = false;
    int error = 0;
    std::string where;
    char saved[MAXDIR + 3];
    // The PC drive's own root while it stands at a Linux path's directory.
    std::string saved_root;
    int lent_drive = -1;
};
// The Linux directory a typed path has the current PC drive stand at for
// now (see TypedPcPath), or "" while it stands at its own.
std::string pc_linux_directory();

// The directory search: ordinary files of the current directory of the
// current drive whose names match a DOS pattern (`*`, `?`; letter case
// ignored; "*.*" matches every name). 0 while a match is in `ff_name`.
struct ffblk {
    char ff_name[256];
    uint32_t ff_fsize;
    // The match's identity on the host, as stat() gives it.
    dev_t ff_dev;
    ino_t ff_ino;
    // Search state.
    std::vector<std::string> pending;
    std::string folder;
};
int pc_findfirst(const char *pattern, ffblk *block);
int pc_findnext(ffblk *block);
// The search's current match opened to be read, by the name the search
// found it under (with no lookup of the name again).
FILE *pc_fopen_match(const ffblk &block);
// Whether a name matches a DOS pattern (the search's rule).
bool pc_wildcard_match(const char *pattern, const char *name);

// The host path of a DOS path (relative to the current directory of its
// drive, or of the current drive).
std::string pc_host_path(const char *path);
// File access by DOS path, raw bytes, as fopen's modes.
FILE *pc_fopen(const char *path, const char *mode);
// One lookup of a DOS path for a file about to be written: its host path
// ("" when the drive does not exist), whether an entry has that name, and
// whether the lookup itself saw that none has (so the writer need not
// look again).
struct PcLookup {
    std::string host;
    bool exists = false;
    bool absent = false;
};
PcLookup pc_look_up(const char *path);
int pc_remove(const char *path);
// Replaces the six X characters that end `name_template` with a name no
// file in that directory has, creating the file at once so no other
// process can take it. Returns 0, or -1 on failure.
int pc_mkstemp(char *name_template);
