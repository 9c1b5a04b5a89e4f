// The FUSE file-system calls over a DiskFolder: a flat folder of regular
// files, read whole from the disk's PC forms and stored whole when closed.
#include "mount/fuse_folder.h"

#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

namespace {

// An open file: its bytes as read or as written so far. `dirty` ones are
// stored at a close, replacing the file of the name when `replace` (the
// file was opened, not made). A close is told for each descriptor of the
// file (a shell's redirection closes one before the writes begin), so a
// file nothing was written to since it was made or cut is stored only at
// its last close: no empty file goes on the disk in passing.
struct Handle {
    std::string name;
    std::vector<uint8_t> bytes;
    bool dirty = false;
    bool replace = false;
    bool written = false;
};

} // namespace

struct FuseFolder::State {
    DiskFolder *folder;
    struct stat image_stat;
    uint64_t next_handle = 1;
    std::map<uint64_t, std::unique_ptr<Handle>> handles;
};

namespace {

using Mounted = FuseFolder::State;

Mounted &mounted() { return *static_cast<Mounted *>(fuse_get_context()->private_data); }

// The file name of a path in the folder: "" for the folder itself, and
// nullptr for a path that goes deeper (there are no subfolders).
const char *leaf(const char *path)
{
    if (*path == '/')
        ++path;
    return std::strchr(path, '/') ? nullptr : path;
}

Handle *handle_of(const fuse_file_info *fi)
{
    if (!fi)
        return nullptr;
    auto it = mounted().handles.find(fi->fh);
    return it == mounted().handles.end() ? nullptr : it->second.get();
}

// A handle of `name` holding bytes not stored yet; with `new_only`, one
// whose file is not on the disk at all (being written for the first time).
Handle *unstored(const std::string &name, bool new_only)
{
    for (const auto &[id, h] : mounted().handles)
        if (h->dirty && !(new_only && h->replace) && h->name == name)
            return h.get();
    return nullptr;
}

void fill_file(struct stat *st, size_t size)
{
    const Mounted &m = mounted();
    std::memset(st, 0, sizeof *st);
    st->st_mode = S_IFREG | (m.folder->read_only() ? 0444 : 0644);
    st->st_nlink = 1;
    st->st_size = static_cast<off_t>(size);
    st->st_blocks = static_cast<blkcnt_t>((size + 511) / 512);
    st->st_uid = m.image_stat.st_uid;
    st->st_gid = m.image_stat.st_gid;
    // +D files have no times: every file shows the image's.
    st->st_atim = st->st_mtim = st->st_ctim = m.image_stat.st_mtim;
}

int do_getattr(const char *path, struct stat *st, fuse_file_info *fi)
{
    const char *name = leaf(path);
    if (!name)
        return -ENOENT;
    if (!*name) {
        fill_file(st, 0);
        st->st_mode = S_IFDIR | (mounted().folder->read_only() ? 0555 : 0755);
        st->st_nlink = 2;
        return 0;
    }
    if (const Handle *h = handle_of(fi)) {
        fill_file(st, h->bytes.size());
        return 0;
    }
    if (const Handle *h = unstored(name, true)) {
        fill_file(st, h->bytes.size());
        return 0;
    }
    const std::vector<uint8_t> *bytes = mounted().folder->bytes(name);
    if (!bytes)
        return -ENOENT;
    fill_file(st, bytes->size());
    return 0;
}

int do_readdir(const char *path, void *buf, fuse_fill_dir_t filler, off_t, fuse_file_info *, fuse_readdir_flags)
{
    const char *name = leaf(path);
    if (!name || *name)
        return -ENOTDIR;
    filler(buf, ".", nullptr, 0, fuse_fill_dir_flags{});
    filler(buf, "..", nullptr, 0, fuse_fill_dir_flags{});
    for (const std::string &n : mounted().folder->names())
        filler(buf, n.c_str(), nullptr, 0, fuse_fill_dir_flags{});
    return 0;
}

uint64_t add_handle(std::unique_ptr<Handle> h)
{
    Mounted &m = mounted();
    const uint64_t id = m.next_handle++;
    m.handles.emplace(id, std::move(h));
    return id;
}

int do_open(const char *path, fuse_file_info *fi)
{
    const char *name = leaf(path);
    const std::vector<uint8_t> *bytes = name ? mounted().folder->bytes(name) : nullptr;
    if (!bytes)
        return -ENOENT;
    auto h = std::make_unique<Handle>();
    h->name = name;
    h->replace = true;
    if (fi->flags & O_TRUNC)
        h->dirty = true;
    else
        h->bytes = *bytes;
    fi->fh = add_handle(std::move(h));
    return 0;
}

int do_create(const char *path, mode_t, fuse_file_info *fi)
{
    const char *name = leaf(path);
    if (!name || !*name)
        return -EINVAL;
    auto h = std::make_unique<Handle>();
    h->name = name;
    h->dirty = true;
    h->replace = mounted().folder->bytes(name) != nullptr;
    fi->fh = add_handle(std::move(h));
    return 0;
}

int do_read(const char *, char *buf, size_t size, off_t off, fuse_file_info *fi)
{
    const Handle *h = handle_of(fi);
    if (!h)
        return -EBADF;
    if (off < 0 || static_cast<size_t>(off) >= h->bytes.size())
        return 0;
    const size_t n = std::min(size, h->bytes.size() - static_cast<size_t>(off));
    std::memcpy(buf, h->bytes.data() + off, n);
    return static_cast<int>(n);
}

// No file on a +D disk is longer than 16 MB (a 32-bit length, but the
// largest disk holds 800 KB); a write past this is refused at once.
constexpr size_t MOST_BYTES = 16u << 20;

int do_write(const char *, const char *buf, size_t size, off_t off, fuse_file_info *fi)
{
    Handle *h = handle_of(fi);
    if (!h)
        return -EBADF;
    if (off < 0 || static_cast<size_t>(off) + size > MOST_BYTES)
        return -EFBIG;
    const size_t end = static_cast<size_t>(off) + size;
    if (end > h->bytes.size())
        h->bytes.resize(end);
    std::memcpy(h->bytes.data() + off, buf, size);
    h->dirty = h->written = true;
    return static_cast<int>(size);
}

int do_truncate(const char *path, off_t size, fuse_file_info *fi)
{
    if (size < 0 || static_cast<size_t>(size) > MOST_BYTES)
        return -EFBIG;
    Handle *h = handle_of(fi);
    if (h) {
        h->bytes.resize(static_cast<size_t>(size));
        h->dirty = h->written = true;
        return 0;
    }
    // A truncate by name: of a file being written, or of a stored one,
    // which is stored again at its new length.
    const char *name = leaf(path);
    if (!name)
        return -ENOENT;
    if (Handle *open = unstored(name, false)) {
        open->bytes.resize(static_cast<size_t>(size));
        return 0;
    }
    const std::vector<uint8_t> *bytes = mounted().folder->bytes(name);
    if (!bytes)
        return -ENOENT;
    std::vector<uint8_t> cut(*bytes);
    cut.resize(static_cast<size_t>(size));
    if (cut == *bytes)
        return 0;
    return mounted().folder->store(name, cut, true);
}

int store_handle(Handle &h)
{
    if (!h.dirty)
        return 0;
    h.dirty = false;
    const int r = mounted().folder->store(h.name, h.bytes, h.replace);
    // Once stored, a second store of the same handle replaces it.
    h.replace = true;
    return r;
}

int do_flush(const char *, fuse_file_info *fi)
{
    Handle *h = handle_of(fi);
    return h && h->written ? store_handle(*h) : 0;
}

int do_release(const char *, fuse_file_info *fi)
{
    Mounted &m = mounted();
    auto it = m.handles.find(fi->fh);
    if (it == m.handles.end())
        return 0;
    store_handle(*it->second);
    m.handles.erase(it);
    return 0;
}

int do_unlink(const char *path)
{
    const char *name = leaf(path);
    return name ? mounted().folder->erase(name) : -ENOENT;
}

int do_rename(const char *from, const char *to, unsigned int flags)
{
    const char *a = leaf(from), *b = leaf(to);
    if (!a || !b)
        return -ENOENT;
    if (flags & RENAME_EXCHANGE)
        return -EINVAL;
    return mounted().folder->rename(a, b);
}

int do_statfs(const char *, struct statvfs *st)
{
    DiskFolder::Space s{};
    if (int r = mounted().folder->space(s))
        return r;
    std::memset(st, 0, sizeof *st);
    st->f_bsize = st->f_frsize = 512;
    st->f_blocks = s.sectors;
    st->f_bfree = st->f_bavail = s.free_sectors;
    st->f_files = s.entries;
    st->f_ffree = st->f_favail = s.free_entries;
    st->f_namemax = 255;
    return 0;
}

// What +D files do not have: folders, links and special files are refused.
int refuse_mkdir(const char *, mode_t) { return -EPERM; }
int refuse_mknod(const char *, mode_t, dev_t) { return -EPERM; }
int refuse_link(const char *, const char *) { return -EPERM; }
// Modes, owners and times are fixed: asking to change them is taken and
// changes nothing, so that `cp -p` and `rsync -a` can copy in.
int keep_mode(const char *, mode_t, fuse_file_info *) { return 0; }
int keep_owner(const char *, uid_t, gid_t, fuse_file_info *) { return 0; }
int keep_times(const char *, const struct timespec *, fuse_file_info *) { return 0; }

void *do_init(fuse_conn_info *, fuse_config *cfg)
{
    // What a file reads as can change when it is stored (a text becomes a
    // program, listed again): nothing is cached by the kernel.
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    cfg->direct_io = 1;
    return fuse_get_context()->private_data;
}

fuse_operations operations()
{
    fuse_operations ops{};
    ops.init = do_init;
    ops.getattr = do_getattr;
    ops.readdir = do_readdir;
    ops.open = do_open;
    ops.create = do_create;
    ops.read = do_read;
    ops.write = do_write;
    ops.truncate = do_truncate;
    ops.flush = do_flush;
    ops.release = do_release;
    ops.unlink = do_unlink;
    ops.rename = do_rename;
    ops.statfs = do_statfs;
    ops.mkdir = refuse_mkdir;
    ops.mknod = refuse_mknod;
    ops.symlink = refuse_link;
    ops.link = refuse_link;
    ops.chmod = keep_mode;
    ops.chown = keep_owner;
    ops.utimens = keep_times;
    return ops;
}

} // namespace

FuseFolder::FuseFolder(DiskFolder &folder, const struct stat &image) : state(new State{&folder, image, 1, {}}) {}

FuseFolder::~FuseFolder()
{
    if (fuse_handle) {
        if (signals_set)
            fuse_remove_signal_handlers(fuse_get_session(fuse_handle));
        if (mounted_at)
            fuse_unmount(fuse_handle);
        fuse_destroy(fuse_handle);
    }
}

bool FuseFolder::mount(const std::string &dir, std::string &error)
{
    std::string opts = "fsname=tarnwick,subtype=tarnwick,default_permissions";
    if (state->folder->read_only())
        opts += ",ro";
    const char *argv[] = {"tarnwick", "-o", opts.c_str()};
    fuse_args args = FUSE_ARGS_INIT(3, const_cast<char **>(argv));
    const fuse_operations ops = operations();
    fuse_handle = fuse_new(&args, &ops, sizeof ops, state.get());
    if (!fuse_handle) {
        error = "FUSE would not start";
        return false;
    }
    if (fuse_mount(fuse_handle, dir.c_str()) != 0) {
        error = dir + ": cannot be mounted on";
        return false;
    }
    mounted_at = true;
    if (fuse_set_signal_handlers(fuse_get_session(fuse_handle)) != 0) {
        error = "the signals to end the mount cannot be caught";
        return false;
    }
    signals_set = true;
    return true;
}

int FuseFolder::serve() { return fuse_loop(fuse_handle); }
