// Unpacking an archive onto the disk: a free entry per record, the sector
// images on free sectors with a new chain, the entry written last.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "archive/archive.h"
#include "archive/archive_format.h"
#include "catalogue/catalogue.h"
#include "platform/console.h"
#include "platform/pcdrive.h"
#include "menus/prompts.h"
#include "menus/session.h"

namespace {

constexpr unsigned DIR_TRACK_BYTES = 10 * 512;

// What one call works with; closed and released on every way out.
struct Unpacking {
    explicit Unpacking(Volume &vol) : v(vol) {}
    Volume &v;
    FILE *in = nullptr;
    SectorAddr at;                        // the next sector of the chain being written
    std::unique_ptr<uint8_t[]> blocks;    // one block, BLOCK_BUFFER bytes
    std::unique_ptr<uint8_t[]> directory; // every directory sector, in order
    ~Unpacking()
    {
        if (in)
            std::fclose(in);
    }
    uint8_t *entry(unsigned n) const { return directory.get() + (n - 1) * entry::SIZE; }
};

// Reads the next block of a record into `blocks`, decoded when it is
// compressed. Its number of sector images, 0 for the record's end mark,
// -1 when the archive ends or the block is refused (reported). A refused
// block is never read into the buffer past its end nor decoded outside it.
int read_block(FILE *in, uint8_t *blocks)
{
    uint8_t header[block::HEADER_SIZE];
    if (!read_archive(in, header + block::LEN, 2))
        return -1;
    unsigned block_len = get16(header + block::LEN);
    if (block_len == 0)
        return 0;
    if (!read_archive(in, header + block::COMP_INFO, block::HEADER_SIZE - 2))
        return -1;
    unsigned block_secs = header[block::SECS];
    if (block_len > BLOCK_BUFFER) {
        cprintf("\nBlock too large: %u bytes!\nPress any key.", block_len);
        getch();
        return -1;
    }
    if (block_secs == 0 || block_secs > block::MAX_SECS) {
        cprintf("\nBlock sector count %u out of range!\nPress any key.", block_secs);
        getch();
        return -1;
    }
    if (!read_archive(in, blocks, block_len))
        return -1;
    if (get16(header + block::COMP_INFO) != 0 && !decode_block(blocks, block_len)) {
        cputs("\nCompressed block is corrupt!\nPress any key.");
        getch();
        return -1;
    }
    return static_cast<int>(block_secs);
}

// Reads every block of the record that starts here and puts the archive
// back where it was: true when all of them can be read and decoded, so
// that a refused block or a cut archive stops the record before any of
// its sectors is written.
bool blocks_readable(FILE *in, uint8_t *blocks)
{
    long start = std::ftell(in);
    int secs;
    while ((secs = read_block(in, blocks)) > 0) {
    }
    if (secs < 0)
        return false;
    if (start < 0 || std::fseek(in, start, SEEK_SET) != 0) {
        errorp("End of file.", 1);
        return false;
    }
    return true;
}

// Writes directory sector `index` (0-based, track by track) from the image.
int write_directory_sector(const Unpacking &u, unsigned index)
{
    std::memcpy(u.v.buffer, u.directory.get() + index * 512, 512);
    return u.v.write_sector(static_cast<uint8_t>(index / 10), static_cast<uint8_t>(index % 10 + 1)) ? 1 : 0;
}

// Reads the disk's directory into the image and builds the map from the
// maps of all entries, free ones included, so that the sectors of erased
// files are never reused. Two files in use that share a sector make the
// directory corrupt; an erased file's map may share sectors with any
// other, since copying files in reuses the sectors of erased files. 0
// done, 1 failed (reported).
int scan_target(Unpacking &u)
{
    Volume &v = u.v;
    std::memset(v.map, 0, MAP_BYTES);
    cputs("Scanning target disk.   0% complete.\b\b\b\b\b\b\b\b\b\b\b\b\b\b");
    for (int t = 0; t < v.geo.dir_size; ++t)
        for (int s = 1; s <= 10; ++s) {
            cprintf("%3d\b\b\b", ((t * 10 + s - 1) * 10) / v.geo.dir_size);
            if (v.load_sector(static_cast<uint8_t>(t), static_cast<uint8_t>(s)))
                return 1;
            std::memcpy(u.directory.get() + (t * 10 + s - 1) * 512, v.buffer, 512);
        }
    clrscr();
    for (bool in_use : {true, false})
        for (unsigned n = 1; n <= v.geo.entries(); ++n) {
            const uint8_t *e = u.entry(n);
            if ((e[entry::TYPE] != 0) != in_use)
                continue;
            for (int k = 0; k < MAP_BYTES; ++k) {
                if (in_use && (e[entry::MAP + k] & v.map[k])) {
                    cputs("File information area is corrupt!\nPress any key.");
                    getch();
                    return 1;
                }
                v.map[k] |= e[entry::MAP + k];
            }
        }
    return 0;
}

// The lowest free entry for a record named `name`, after asking about
// (and freeing) each entry in use that the name matches. The entry
// number; 0 when there is none (reported); -1 when the user declined or a
// write failed (reported).
int choose_entry(Unpacking &u, const char *name)
{
    int candidate = 0;
    for (unsigned n = u.v.geo.entries(); n >= 1; --n) {
        uint8_t *e = u.entry(n);
        if (e[entry::TYPE] != 0 && compare(name, reinterpret_cast<const char *>(e + entry::NAME))) {
            char question[64];
            std::snprintf(question, sizeof question, "'%s' already exists. Overwrite (Y/N)?\n", name);
            if ((errorp(question, 0) | 0x20) != 'y')
                return -1;
            // The replaced file's sectors become free, so its entry gives
            // up its map too: otherwise the entry would still claim the
            // sectors that the new copy may take.
            e[entry::TYPE] = 0;
            for (int k = 0; k < MAP_BYTES; ++k)
                u.v.map[k] &= static_cast<uint8_t>(~e[entry::MAP + k]);
            std::memset(e + entry::MAP, 0, MAP_BYTES);
            if (write_directory_sector(u, (n - 1) / 2))
                return -1;
        }
        if (e[entry::TYPE] == 0)
            candidate = static_cast<int>(n);
    }
    if (candidate == 0) {
        cputs("No free directory entries!\nPress any key.");
        getch();
    }
    return candidate;
}

// Writes the sector images of the record's blocks along a new chain that
// starts at u.at, marking each in `map` and the volume's map. 0 done
// with exactly `count` sectors; 1 failed (reported, or silent for a
// sector set_sec refuses).
int write_blocks(Unpacking &u, unsigned count, uint8_t *map)
{
    Volume &v = u.v;
    const unsigned total = count;
    int secs;
    while ((secs = read_block(u.in, u.blocks.get())) > 0) {
        for (int i = 0; i < secs; ++i) {
            if (count == 0) {
                cputs("\nFile error!\nPress any key.");
                getch();
                return 1;
            }
            if (set_sec(v.geo, map, u.at.track, u.at.sector, 1) || set_sec(v.geo, v.map, u.at.track, u.at.sector, 1))
                return 1;
            uint8_t *image = u.blocks.get() + i * 512;
            if (count == 1) {
                image[LINK_TRACK] = 0;
                image[LINK_SECTOR] = 0;
            } else {
                SectorAddr next;
                if (v.get_sec(next))
                    return 1;
                image[LINK_TRACK] = next.track;
                image[LINK_SECTOR] = next.sector;
            }
            std::memcpy(v.buffer, image, 512);
            if (v.write_sector(u.at.track, u.at.sector))
                return 1;
            cprintf("\b\b\b%3u", (total - count) * 100 / total);
            u.at = {image[LINK_TRACK], image[LINK_SECTOR]};
            --count;
        }
    }
    if (secs < 0)
        return 1;
    if (count != 0) {
        cputs("\nFile error!\nPress any key.");
        getch();
        return 1;
    }
    return 0;
}

// One file record, from its type byte to its end mark. 0 done, 1 stop.
int unpack_record(Unpacking &u, const char *source_name, int function)
{
    // Type and name first: the entry is chosen by the name.
    uint8_t head[record::SECTORS_HI];
    if (!read_archive(u.in, head, sizeof head))
        return 1;
    char name[entry::NAME_LEN + 1];
    std::memcpy(name, head + record::NAME, entry::NAME_LEN);
    name[entry::NAME_LEN] = 0;
    // The whole record is read and checked before a file of the same name
    // is replaced, so that a damaged record never costs the old file.
    uint8_t count[2], area[entry::AREA_LEN];
    if (!read_archive(u.in, count, sizeof count) || !read_archive(u.in, area, sizeof area) ||
        !blocks_readable(u.in, u.blocks.get()))
        return 1;
    int n = choose_entry(u, name);
    if (n <= 0)
        return 1;

    if (function == 0)
        cprintf("Unpacking '%s' from %s :   0%%\b", name, source_name);
    else
        cprintf("Saving '%s' :   0%%\b", name);
    uint8_t *e = u.entry(static_cast<unsigned>(n));
    e[entry::TYPE] = head[record::TYPE];
    std::memcpy(e + entry::NAME, name, entry::NAME_LEN);
    std::memcpy(e + entry::SECTORS_HI, count, sizeof count);
    std::memcpy(e + entry::AREA, area, sizeof area);
    uint8_t map[MAP_BYTES] = {};
    if (u.v.get_sec(u.at))
        return 1;
    e[entry::FIRST_TRACK] = u.at.track;
    e[entry::FIRST_SECTOR] = u.at.sector;
    if (write_blocks(u, entry_sectors(e), map))
        return 1;

    std::memcpy(e + entry::MAP, map, MAP_BYTES);
    if (u.v.load_sector(entry_track(n), entry_sector(n)))
        return 1;
    std::memcpy(u.v.buffer + entry_offset(n), e, entry::SIZE);
    if (u.v.write_sector(entry_track(n), entry_sector(n)))
        return 1;
    cputs("\b\b\b100\n");
    return 0;
}

} // namespace

int unpack_file(Session &s, const char *source_name, int function)
{
    clrscr();
    char directory[MAXDIR];
    pc_getcurdir(0, directory);
    Unpacking u{s.vol};
    u.in = pc_fopen(source_name, "rb");
    if (!u.in) {
        cprintf("Can't open '%c:\\%s\\%s'.\nPress any key.", 'A' + s.pc_drive, directory, source_name);
        getch();
        return 1;
    }
    int compres = std::fgetc(u.in);
    if (compres == EOF || compres > COMPRESSED) {
        cputs("Unable to handle this file.\nPress any key.");
        getch();
        return 1;
    }
    u.blocks.reset(new (std::nothrow) uint8_t[BLOCK_BUFFER]());
    if (u.blocks)
        u.directory.reset(new (std::nothrow) uint8_t[s.vol.geo.dir_size * DIR_TRACK_BYTES]);
    if (!u.directory) {
        cprintf("Need %iK for this function.\nPress any key.", s.vol.geo.dir_size * 5 + 16);
        getch();
        return 1;
    }
    if (scan_target(u))
        return 1;

    // Any byte but the end-of-archive byte where a separator stands starts
    // another record; a missing one ends the archive early, which the
    // record's first read reports.
    do {
        if (unpack_record(u, source_name, function))
            return 1;
    } while (std::fgetc(u.in) != ARCHIVE_END);
    return 0;
}
