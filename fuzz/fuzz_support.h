// What the fuzz targets share: a fresh program state for every input (a
// blank disk in memory in drive A:, an empty scratch directory as C:, a
// headless console with keys that answer every prompt), and the check that
// a command left the sectors it had no business with as they were.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "disk/disk.h"
#include "console/console.h"
#include "platform/diskette.h"
#include "console/headless_console.h"
#include "platform/memory_diskette.h"
#include "platform/pcdrive.h"

namespace fuzz {

// Keys that answer any prompt sooner or later: Enter ends a typed line
// and a "Press any key", Y and N answer questions, X ends the menus, 1
// and J pick an item, and none of them runs out during one command.
inline std::string filler_keys(const char *cycle = "\rYX1J N")
{
    std::string k;
    for (int i = 0; i < 4000; ++i)
        k += cycle;
    return k;
}

// The scratch directory behind C:, one per process (libFuzzer ends with
// _Exit, so it stays behind in /tmp).
inline const std::string &scratch_dir()
{
    static const std::string dir = [] {
        char tmpl[] = "/tmp/tarnwick-fuzz-XXXXXX";
        if (!mkdtemp(tmpl))
            std::abort();
        return std::string(tmpl);
    }();
    return dir;
}

struct Run {
    std::unique_ptr<HeadlessConsole> con;
    MemoryDiskette *disk = nullptr;

    // A blank disk of 80 cylinders and 2 heads, an empty C:, and a console
    // that will read `keys` and then the filler keys.
    explicit Run(const std::string &keys)
    {
        const std::string &dir = scratch_dir();
        for (const auto &e : std::filesystem::directory_iterator(dir))
            std::filesystem::remove_all(e.path());
        pc_drives_reset(dir);
        reset_disk_state();
        con = std::make_unique<HeadlessConsole>(keys + filler_keys());
        set_console(con.get());
        set_f2_handler(nullptr);
        auto d = std::make_unique<MemoryDiskette>(80, 2);
        disk = d.get();
        insert_disk(0, std::move(d), false);
        last_sector = 0;
    }
    // FUZZ_SHOW=1 prints what the program printed (for a reproducer).
    ~Run()
    {
        show();
        set_console(nullptr);
    }
    void show() const
    {
        if (std::getenv("FUZZ_SHOW"))
            std::fprintf(stderr, "%s\n----\n", con->output().c_str());
    }

    // New keys for the next command of the same run, then the filler
    // keys made of `cycle`.
    void keys(const std::string &k, const char *cycle = "\rYX1J N")
    {
        show();
        con = std::make_unique<HeadlessConsole>(k + filler_keys(cycle));
        set_console(con.get());
    }

    void write_pc_file(const char *name, const uint8_t *data, size_t size) const
    {
        std::string path = scratch_dir() + "/" + name;
        FILE *f = std::fopen(path.c_str(), "wb");
        if (!f)
            std::abort();
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }

    uint8_t *entry(unsigned n) { return disk->sector_data(entry_track(n), entry_sector(n)) + entry_offset(n); }
};

// Runs a command; a keyboard that ran dry ends it as the program's entry
// point would (the filler keys make that rare).
template <class F> void run_command(F f)
{
    try {
        f();
    } catch (const KeyboardEnded &) {
        if (std::getenv("FUZZ_SHOW"))
            std::fprintf(stderr, "(the keys ran out)\n");
    }
}

// Aborts when a byte differs outside the allowed parts: the entries whose
// numbers are in `allowed_entries` and the sectors that were free in
// `before_map`.
inline void check_untouched(const std::vector<uint8_t> &before, MemoryDiskette &disk,
                            const std::vector<unsigned> &allowed_entries, const uint8_t *before_map)
{
    const std::vector<uint8_t> &after = disk.image();
    std::vector<bool> allowed(dir_size * ENTRIES_PER_TRACK + 1u);
    for (unsigned n : allowed_entries)
        allowed[n] = true;
    for (int side = 0; side < 2; ++side)
        for (int cyl = 0; cyl < 80; ++cyl)
            for (int s = 1; s <= 10; ++s) {
                uint8_t code = static_cast<uint8_t>(side ? SIDE_BIT | cyl : cyl);
                size_t off = disk.offset(side, cyl, s);
                bool dir = side == 0 && cyl < dir_size;
                if (!dir && sector_used(before_map, code, static_cast<uint8_t>(s)) == 0)
                    continue; // a free sector: the command may take it
                if (!std::memcmp(before.data() + off, after.data() + off, SECTOR_BYTES))
                    continue;
                for (size_t i = 0; i < SECTOR_BYTES; ++i) {
                    size_t at = off + i;
                    unsigned n = static_cast<unsigned>(cyl * ENTRIES_PER_TRACK + (s - 1) * 2 + i / entry::SIZE + 1);
                    if (dir && allowed[n])
                        continue;
                    if (before[at] != after[at]) {
                        std::fprintf(stderr, "byte changed outside the new file: side %d cyl %d sector %d byte %zu\n",
                                     side, cyl, s, i);
                        std::abort();
                    }
                }
            }
}

// Aborts when two entries in use claim the same sector (the disk was made
// with disjoint maps, so a command gave a file a sector of another).
inline void check_maps_disjoint(MemoryDiskette &disk)
{
    uint8_t all[MAP_BYTES] = {};
    for (unsigned n = 1; n <= dir_size * ENTRIES_PER_TRACK; ++n) {
        const uint8_t *e = disk.sector_data(entry_track(n), entry_sector(n)) + entry_offset(n);
        if (!e[entry::TYPE])
            continue;
        for (int k = 0; k < MAP_BYTES; ++k) {
            if (all[k] & e[entry::MAP + k]) {
                std::fprintf(stderr, "entry %u shares a sector with an earlier entry\n", n);
                std::abort();
            }
            all[k] |= e[entry::MAP + k];
        }
    }
}

} // namespace fuzz
