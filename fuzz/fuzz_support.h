// What the fuzz targets share: a disk in memory in drive A: with its disk
// context, an Interaction that answers as the target sets it and keeps
// every report, a file's bytes read straight off the image, and the checks
// that an operation left alone what it had no business with. There is no
// console and no front end: the targets call the codecs and operations.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/interaction.h"
#include "core/layout.h"
#include "core/volume.h"
#include "platform/diskette.h"
#include "platform/memory_diskette.h"
#include "platform/pcdrive.h"

namespace fuzz {

[[noreturn]] inline void finding(const std::string &what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

// The scratch directory for PC files, one per process, made C: of the PC
// drive; in memory when the machine has it, so that files cost no disk
// writes (libFuzzer ends with _Exit, so it stays behind).
inline const std::string &scratch_dir()
{
    static const std::string dir = [] {
        char shm[] = "/dev/shm/tarnwick-fuzz-XXXXXX";
        char tmp[] = "/tmp/tarnwick-fuzz-XXXXXX";
        const char *made = mkdtemp(shm) ? shm : mkdtemp(tmp);
        if (!made)
            std::abort();
        pc_drives_reset(made);
        return std::string(made);
    }();
    return dir;
}

struct FileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Makes the file `name` in the scratch directory with these bytes.
inline void write_pc_file(const char *name, const uint8_t *bytes, size_t size)
{
    const std::string path = scratch_dir() + "/" + name;
    File f(std::fopen(path.c_str(), "wb"));
    if (!f)
        finding("cannot make " + path);
    if (std::fwrite(bytes, 1, size, f.get()) != size || std::fflush(f.get()) != 0)
        finding("cannot write " + path);
}

// A file's bytes, read in one go (a byte-wise read is slow under the
// sanitizers); none when it cannot be read.
inline std::vector<uint8_t> file_bytes(const std::string &path)
{
    std::vector<uint8_t> bytes;
    if (File f{std::fopen(path.c_str(), "rb")}) {
        uint8_t chunk[65536];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0;)
            bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

// The bytes as a PC file open for reading, as an import reads its file
// (they must outlive the stream).
inline File memory_file(std::vector<uint8_t> &bytes)
{
    static uint8_t none = 0;
    File f(fmemopen(bytes.empty() ? &none : bytes.data(), bytes.size(), "rb"));
    if (!f)
        finding("no memory stream");
    return f;
}

// Answers every question as set: a confirmation with `yes`, a retry with
// yes `retries` times and then no. Every report is kept, and printed as it
// comes when FUZZ_SHOW is set (for a reproducer).
class Recorder : public Interaction {
public:
    bool retry(const Report &r) override
    {
        keep("retry", r);
        if (retries == 0)
            return false;
        --retries;
        return true;
    }
    void problem(const Report &r) override { keep("problem", r); }
    bool confirm(const Report &r) override
    {
        keep("confirm", r);
        return yes;
    }
    bool reported(Problem p) const
    {
        for (const Report &r : reports)
            if (r.what == p)
                return true;
        return false;
    }

    std::vector<Report> reports;
    unsigned retries = 0;
    bool yes = false;

private:
    void keep(const char *how, const Report &r)
    {
        if (std::getenv("FUZZ_SHOW"))
            std::fprintf(stderr, "%s %u: a %u, b %u, c %u, name '%s'\n", how, static_cast<unsigned>(r.what), r.a,
                         r.b, r.c, r.name.c_str());
        reports.push_back(r);
    }
};

// A blank disk of 80 cylinders and 2 heads in drive A:, and the disk
// context over it with the geometry given.
struct Disk {
    explicit Disk(const Geometry &g = {}) : vol(bay, ui)
    {
        auto owned = std::make_unique<MemoryDiskette>(80, 2);
        mem = owned.get();
        bay.insert(0, std::move(owned), false);
        vol.geo = g;
    }
    Disk(const Disk &) = delete;
    Disk &operator=(const Disk &) = delete;

    // Entry n (from 1) in place on the disk.
    uint8_t *entry(unsigned n) { return mem->sector_data(entry_track(n), entry_sector(n)) + entry_offset(n); }
    // Entry n of an image taken earlier.
    const uint8_t *entry_in(const std::vector<uint8_t> &image, unsigned n) const
    {
        return image.data() + mem->offset(0, entry_track(n), entry_sector(n)) + entry_offset(n);
    }

    DriveBay bay;
    Recorder ui;
    MemoryDiskette *mem = nullptr; // owned by the bay
    Volume vol;
};

// The data bytes (510 of each sector) of up to `sectors` sectors along the
// chain from `first`, straight off the image; it stops where a link leaves
// the geometry or is 0, 0.
inline std::vector<uint8_t> chain_data(Disk &d, SectorAddr first, unsigned sectors)
{
    std::vector<uint8_t> bytes;
    SectorAddr at = first;
    for (unsigned i = 0; i < sectors; ++i) {
        int head, cylinder;
        if (!d.vol.geo.translate(at.track, head, cylinder) || at.sector < 1 || at.sector > SECTORS_PER_TRACK)
            break;
        const uint8_t *s = d.mem->image().data() + d.mem->offset(head, cylinder, at.sector);
        bytes.insert(bytes.end(), s, s + SECTOR_DATA);
        at = {s[LINK_TRACK], s[LINK_SECTOR]};
    }
    return bytes;
}

// Aborts when the image differs from `before` outside the allowed parts:
// the entries whose numbers are in `allowed_entries` and the data sectors
// free in `before_map`.
inline void check_untouched(const std::vector<uint8_t> &before, Disk &d, const std::vector<unsigned> &allowed_entries,
                            const uint8_t *before_map)
{
    const Geometry &g = d.vol.geo;
    const std::vector<uint8_t> &after = d.mem->image();
    std::vector<bool> allowed(g.entries() + 1u);
    for (unsigned n : allowed_entries)
        allowed[n] = true;
    for (int side = 0; side < d.mem->heads(); ++side)
        for (int cyl = 0; cyl < d.mem->cylinders(); ++cyl)
            for (int s = 1; s <= SECTORS_PER_TRACK; ++s) {
                const uint8_t code = static_cast<uint8_t>(side ? SIDE_BIT | cyl : cyl);
                const size_t off = d.mem->offset(side, cyl, s);
                const bool dir = side == 0 && cyl < g.dir_size;
                if (!dir && sector_used(g, before_map, code, static_cast<uint8_t>(s)) == 0)
                    continue; // a free sector: the operation may take it
                // Whole sectors first: the byte loop is instrumented.
                if (!std::memcmp(before.data() + off, after.data() + off, SECTOR_BYTES))
                    continue;
                for (size_t i = 0; i < SECTOR_BYTES; ++i) {
                    const unsigned n = static_cast<unsigned>(cyl * ENTRIES_PER_TRACK + (s - 1) * 2 + 1) +
                                       static_cast<unsigned>(i / entry::SIZE);
                    if (dir && allowed[n])
                        continue;
                    if (before[off + i] != after[off + i])
                        finding("byte changed outside what the operation may change: side " + std::to_string(side) +
                                " cyl " + std::to_string(cyl) + " sector " + std::to_string(s) + " byte " +
                                std::to_string(i));
                }
            }
}

// Aborts when two entries in use claim the same sector (the disk was made
// with disjoint maps, so an operation gave a file a sector of another).
inline void check_maps_disjoint(Disk &d)
{
    uint8_t all[MAP_BYTES] = {};
    for (unsigned n = 1; n <= d.vol.geo.entries(); ++n) {
        const uint8_t *e = d.entry(n);
        if (!e[entry::TYPE])
            continue;
        for (int k = 0; k < MAP_BYTES; ++k) {
            if (all[k] & e[entry::MAP + k])
                finding("entry " + std::to_string(n) + " shares a sector with an earlier entry");
            all[k] |= e[entry::MAP + k];
        }
    }
}

// Aborts when the image is not `before` byte for byte.
inline void check_same(const std::vector<uint8_t> &before, Disk &d, const char *operation)
{
    if (before != d.mem->image())
        finding(std::string(operation) + " changed the disk");
}

} // namespace fuzz
