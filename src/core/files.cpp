// The disk as files, over the directory walk and the chain streams.
#include "core/files.h"

#include <algorithm>
#include <cstring>


namespace {

// Reads, changes and creates files through the volume's sector buffer and the directory in it.
// Lookups walk the directory and copy out the entries they want; a change loads the entry's
// sector, patches its half and writes the sector back. Stored data leave through EntrySource,
// which starts its chain on first use. New data enter through FileMaker, whose calls must run
// begin(), put(), finish(), close(); the directory names the new file only once close() has
// written its entry.
constexpr uint32_t HEADER_LENGTH_MAX = 0xFFFF;

// Looks at exactly 10 bytes, so a name must be padded to that length and needs no terminator.
bool is_pattern(const char *name) { return std::memchr(name, '*', entry::NAME_LEN) || std::memchr(name, '?', entry::NAME_LEN); }

// Folds a to z alone, whatever the locale; other bytes compare as they are.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_name(const char *a, const uint8_t *b)
{
    for (int i = 0; i < entry::NAME_LEN; ++i)
        if (upper(a[i]) != upper(static_cast<char>(b[i])))
            return false;
    return true;
}

} // namespace

DiskError stat_file(Volume &v, unsigned number, FileEntry &out)
{
    // Entry 23, for example, lies on track 22 / 20 = 1, sector 11 % 10 + 1 = 2, at offset 0; entry
    // 24 is the other half, at offset 256. Number 0 would wrap, so callers must rule it out first.
    if (DiskError e = v.load_sector(entry_track(number), entry_sector(number)))
        return e;
    out.number = number;
    std::memcpy(out.bytes.data(), v.buffer + entry_offset(number), entry::SIZE);
    return DiskError::None;
}

DiskError write_entry(Volume &v, const FileEntry &e)
{
    const uint8_t t = entry_track(e.number), s = entry_sector(e.number);
    if (DiskError failed = v.load_sector(t, s))
        return failed;
    // Until it is written the buffer is not the disk's sector.
    v.forget_cache();
    std::memcpy(v.buffer + entry_offset(e.number), e.bytes.data(), entry::SIZE);
    return v.write_sector(t, s);
}

DiskError list_files(Volume &v, std::vector<FileEntry> &out, const std::function<bool(const EntryView &)> &want)
{
    out.clear();
    DirectoryWalk walk;
    walk.visit = [&](unsigned n, EntryView e) {
        if (want ? want(e) : e.in_use()) {
            FileEntry f;
            f.number = n;
            std::memcpy(f.bytes.data(), e.bytes(), entry::SIZE);
            out.push_back(f);
        }
        return true;
    };
    return walk_directory(v, walk);
}

DiskError find_file(Volume &v, const char *name, FileEntry &out)
{
    // Cleared first, since a walk that finds nothing still returns no error: number 0 is the only
    // sign of a missing file.
    out = FileEntry{};
    DirectoryWalk walk;
    walk.visit = [&](unsigned n, EntryView e) {
        if (!e.in_use() || !same_name(name, e.bytes() + entry::NAME))
            return true;
        out.number = n;
        std::memcpy(out.bytes.data(), e.bytes(), entry::SIZE);
        return false;
    };
    return walk_directory(v, walk);
}

DiskError volume_space(Volume &v, VolumeSpace &out)
{
    out = VolumeSpace{};
    out.entries = v.geo.entries();
    // No more sectors than the map has bits for, 195 * 8 = 1560, so the count below stays inside
    // `used`.
    out.data_sectors = std::min<unsigned long>(v.geo.data_sectors(), MAP_BITS);
    uint8_t used[MAP_BYTES] = {};
    DirectoryWalk walk;
    walk.visit = [&](unsigned, EntryView e) {
        if (!e.in_use())
            ++out.free_entries;
        else
            for (int k = 0; k < MAP_BYTES; ++k)
                used[k] = static_cast<uint8_t>(used[k] | e.map()[k]);
        return true;
    };
    if (DiskError e = walk_directory(v, walk))
        return e;
    unsigned long taken = 0;
    for (unsigned long b = 0; b < out.data_sectors; ++b)
        taken += (used[b / 8] >> (b % 8)) & 1;
    out.free_sectors = out.data_sectors - taken;
    return DiskError::None;
}

RenameResult rename_file(Volume &v, const char *old_name, const char *new_name)
{
    FileEntry old_file;
    if (find_file(v, old_name, old_file))
        return RenameResult::Failed;
    return old_file.number ? rename_entry(v, old_file.number, new_name) : RenameResult::NoFile;
}

RenameResult rename_entry(Volume &v, unsigned number, const char *new_name)
{
    if (is_pattern(new_name))
        return RenameResult::Pattern;
    FileEntry old_file, clash;
    if (stat_file(v, number, old_file))
        return RenameResult::Failed;
    if (!old_file.view().in_use())
        return RenameResult::NoFile;
    // Another file of the new name, whichever comes first in the directory.
    DirectoryWalk walk;
    // The entry itself is passed over, so a file can be renamed to its own name in other letter
    // case, "abc" to "ABC".
    walk.visit = [&](unsigned n, EntryView e) {
        if (n != old_file.number && e.in_use() && same_name(new_name, e.bytes() + entry::NAME))
            clash.number = n;
        return clash.number == 0;
    };
    if (walk_directory(v, walk))
        return RenameResult::Failed;
    if (clash.number)
        return RenameResult::NameInUse;
    old_file.view().set_name(new_name);
    return write_entry(v, old_file) ? RenameResult::Failed : RenameResult::Renamed;
}

DiskError erase_entry(Volume &v, unsigned number)
{
    const uint8_t t = entry_track(number), s = entry_sector(number);
    if (DiskError e = v.load_sector(t, s))
        return e;
    EntryView(v.buffer + entry_offset(number)).set_type(0);
    return v.write_sector(t, s);
}

EntrySource::EntrySource(Volume &v, const FileEntry &e, uint32_t from, uint32_t length, uint32_t total)
    : in(v, e.view().sectors(), e.view().map(), length, total), first(e.view().first()), skip(from)
{
}

bool EntrySource::open()
{
    // Set before the outcome is known, so next() does not start the chain again after a failure
    // here.
    opened = true;
    return !in.start(first, static_cast<int>(skip));
}

size_t EntrySource::next(uint8_t *dest, size_t max)
{
    if (!opened && !open())
        return 0;
    // The rest of the sector in hand at most, so that the next sector is
    // read only when a byte of it is needed (byte_from_spec reads it, and
    // reports what stops it).
    const size_t rest = in.pos < SECTOR_DATA ? std::min(static_cast<size_t>(SECTOR_DATA - in.pos), size_t{in.length}) : 0;
    // With 500 bytes of the sector used and 300 of the file left, at most 10 are asked for. Once
    // the sector is used up `rest` is 0, and asking for one byte makes the reader fetch the next.
    return in.read(dest, std::min(max, rest ? rest : 1));
}

// Only references to `f` and `t` are kept, so both must outlive the maker.
FileMaker::FileMaker(Volume &v, const NewFile &f, const Target &t) : vol(v), file(f), target(t) {}

DiskError FileMaker::begin()
{
    SectorAddr first;
    if (DiskError e = vol.get_sec(first))
        return e;
    out.emplace(vol, first);
    // Looks up the maker's callback at each call, so it may be set after begin(). The lambda holds
    // `this`: the maker must not move meanwhile.
    out->on_sector = [this] {
        if (on_sector)
            on_sector();
    };
    const uint8_t kind = file.type & KIND_MASK;
    if (!file.header)
        return DiskError::None;
    const uint8_t head[header::SIZE] = {static_cast<uint8_t>(kind - 1), 0, 0,
                                        static_cast<uint8_t>(file.start), static_cast<uint8_t>(file.start >> 8),
                                        0, 0,
                                        static_cast<uint8_t>(file.auto_run), static_cast<uint8_t>(file.auto_run >> 8)};
    // Written straight to the chain, not through put(), so data_length leaves out these 9 bytes.
    // The zeros hold the places of the two lengths.
    return out->write(head, sizeof head);
}

bool FileMaker::put(const uint8_t *p, size_t n)
{
    if (out->write(p, n))
        return false;
    data_length += static_cast<uint32_t>(n);
    return true;
}

size_t FileMaker::run() const { return out->run(); }

DiskError FileMaker::finish() { return out->finish_spec_file(); }

StoreResult FileMaker::close(const std::function<bool()> &complete)
{
    const uint8_t kind = file.type & KIND_MASK;
    const bool with_header = file.header;
    const SectorAddr first = out->first();
    // A BASIC file of 300 bytes with no length given gets 300; other kinds get 0.
    const unsigned prog_len = file.prog_len.value_or(kind == KIND_BASIC ? data_length : 0);
    if (with_header) {
        if (data_length > HEADER_LENGTH_MAX) {
            vol.ui().problem({Problem::TooBigForHeader, std::string(file.name, entry::NAME_LEN)});
            return StoreResult::NotStored;
        }
        // The header is patched on the disk, so finish() must have run: a file of one sector is
        // not written before that.
        if (vol.load_sector(first.track, first.sector))
            return StoreResult::Failed;
        put16(vol.buffer + header::LENGTH, data_length);
        put16(vol.buffer + header::PROG_LEN, prog_len);
        if (vol.write_sector(first.track, first.sector))
            return StoreResult::Failed;
    }
    if (complete && !complete())
        return StoreResult::NotStored;

    FileEntry made;
    // Starts from the entry's present bytes; those that nothing below sets stay as they were.
    if (stat_file(vol, target.entry, made))
        return StoreResult::Failed;
    EntryView e = made.view();
    e.set_type(file.type);
    e.set_name(file.name);
    e.set_sectors(static_cast<unsigned>(out->sectors));
    e.set_first(first);
    e.set_map(out->file_map);
    uint8_t *b = e.bytes();
    if (kind == KIND_OPENTYPE) {
        // The length is split: 70000 (0x11170) puts 0x70, 0x11 in bytes 212, 213 and 0x01, 0 in
        // 210, 211. Byte 211 is where other kinds start their header copy, hence the separate
        // branches.
        set_opentype_length(b, data_length);
        put16(b + entry::START, 0);
        put16(b + entry::PROG_LEN, 0);
        put16(b + entry::AUTO_RUN, 0);
    } else if (with_header) {
        b[entry::HEADER] = static_cast<uint8_t>(kind - 1);
        put16(b + entry::LENGTH, data_length);
        put16(b + entry::START, file.start);
        put16(b + entry::PROG_LEN, prog_len);
        put16(b + entry::AUTO_RUN, file.auto_run);
    }
    // Runs after the common fields, so it can override them.
    if (file.fill)
        file.fill(e);
    if (write_entry(vol, made))
        return StoreResult::Failed;
    // Comes after the new entry is written, so a failure before this leaves the other replaced
    // files in use. The target entry is skipped because it now holds the new file.
    for (unsigned n : target.replaced)
        if (n != target.entry && erase_entry(vol, n))
            return StoreResult::Failed;
    return StoreResult::Stored;
}
