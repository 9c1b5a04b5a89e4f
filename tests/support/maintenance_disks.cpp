// Disk builders for the maintenance tests.
#include "support/maintenance_disks.h"

#include <algorithm>
#include <cstring>

#include "core/directory.h"
#include "console/console.h"
#include "platform/diskette.h"

// Builds disks by writing straight into the memory diskette's sectors. put_file clears the
// directory entry, fills it, then goes down the chain giving each sector its data, link and map
// bit. set_map_bit and set_link change one detail of such a file, so they come after put_file,
// which would wipe the entry and rewrite the links. FlakyDiskette counts its planned failures down
// before handing work to the memory diskette.
uint8_t *entry_of(MemoryDiskette &d, unsigned n)
{
    return d.sector_data(entry_track(n), entry_sector(n)) + entry_offset(n);
}

// The bit's place comes from the default geometry, not from the disk's own.
void set_map_bit(MemoryDiskette &d, unsigned n, Sec sec, bool on)
{
    set_sec(Geometry{}, entry_of(d, n) + entry::MAP, sec.t, sec.s, on ? 1 : 0);
}

void set_link(MemoryDiskette &d, Sec from, Sec to)
{
    uint8_t *data = d.sector_data(from.t, from.s);
    data[LINK_TRACK] = to.t;
    data[LINK_SECTOR] = to.s;
}

void put_file(MemoryDiskette &d, unsigned n, uint8_t type, const char *name, const std::vector<Sec> &chain)
{
    uint8_t *e = entry_of(d, n);
    std::memset(e, 0, entry::SIZE);
    e[entry::TYPE] = type;
    std::memset(e + entry::NAME, ' ', entry::NAME_LEN);
    // A name longer than the field is cut; no terminating zero is copied.
    std::memcpy(e + entry::NAME, name, std::min<size_t>(std::strlen(name), entry::NAME_LEN));
    set_entry_sectors(e, static_cast<unsigned>(chain.size()));
    if (!chain.empty()) {
        e[entry::FIRST_TRACK] = chain[0].t;
        e[entry::FIRST_SECTOR] = chain[0].s;
    }
    // Bits outside the mask do not count towards the kind, so a type with such bits still gets its
    // kind's header.
    unsigned kind = type & KIND_MASK;
    unsigned length = static_cast<unsigned>(chain.size()) * SECTOR_DATA;
    if (kind >= KIND_BASIC && kind <= KIND_CODE) {
        e[entry::HEADER] = static_cast<uint8_t>(kind - 1);
        put16(e + entry::LENGTH, length - header::SIZE);
        put16(e + entry::START, kind == KIND_CODE ? 32768 : 23755);
        put16(e + entry::PROG_LEN, kind == KIND_BASIC ? length - header::SIZE : 0);
        put16(e + entry::AUTO_RUN, kind == KIND_BASIC ? 10 : 0);
    } else if (kind == KIND_OPENTYPE) {
        set_opentype_length(e, length);
    }
    for (size_t i = 0; i < chain.size(); ++i) {
        uint8_t *data = d.sector_data(chain[i].t, chain[i].s);
        for (int b = 0; b < SECTOR_DATA; ++b)
            data[b] = static_cast<uint8_t>(n * 7 + i * SECTOR_DATA + b);
        // A BASIC program is one line, 10 REM and letters, that fills it.
        if (kind == KIND_BASIC)
            for (int b = 0; b < SECTOR_DATA; ++b) {
                // Place in the program after the header. In the first sector's header bytes this
                // wraps, so they are skipped before it is used.
                const size_t at = i * SECTOR_DATA + static_cast<size_t>(b) - header::SIZE;
                const size_t body = length - header::SIZE - 4;
                const uint8_t line_head[4] = {0, 10, static_cast<uint8_t>(body), static_cast<uint8_t>(body >> 8)};
                if (i == 0 && b < header::SIZE)
                    continue;
                data[b] = at < 4             ? line_head[at]
                          : at == 4          ? uint8_t{0xEA}
                          : at == 4 + body - 1 ? uint8_t{0x0D}
                                             : static_cast<uint8_t>('a' + (n + at) % 26);
            }
        // Must follow the pattern, which has just filled these bytes too.
        if (i == 0 && kind >= KIND_BASIC && kind <= KIND_CODE)
            std::memcpy(data, e + entry::HEADER, header::SIZE);
        Sec next = i + 1 < chain.size() ? chain[i + 1] : Sec{0, 0};
        data[LINK_TRACK] = next.t;
        data[LINK_SECTOR] = next.s;
        set_map_bit(d, n, chain[i], true);
    }
}

void two_files(MemoryDiskette &d, uint8_t victim_type)
{
    put_file(d, OTHER, KIND_CODE, "other", {{4, 1}, {4, 2}});
    put_file(d, VICTIM, victim_type ? victim_type : uint8_t{KIND_BASIC}, "victim", {{5, 1}, {5, 2}, {5, 3}});
    // Type 0 passed to put_file would give no BASIC header, so the file is built first and erased
    // by its type byte alone.
    entry_of(d, VICTIM)[entry::TYPE] = victim_type;
}

file_info info_of(MemoryDiskette &d, unsigned n) { return file_info_of(n, EntryView(entry_of(d, n))); }

// The fields are recorded before the failure is decided, so failed attempts are listed too.
// `fields` must hold at least 40 bytes.
int FlakyDiskette::format_track(int head, int cylinder, const uint8_t *fields)
{
    std::array<uint8_t, 40> copy;
    std::memcpy(copy.data(), fields, copy.size());
    fields_seen.push_back(copy);
    if (head == fail_head && cylinder == fail_cylinder && format_failures > 0) {
        --format_failures;
        // The base class is not reached on this path, so the attempt is counted here.
        ++formats;
        return STATUS_CRC;
    }
    return MemoryDiskette::format_track(head, cylinder, fields);
}

int FlakyDiskette::verify(int head, int cylinder, int first, int count)
{
    if (head == fail_head && cylinder == fail_cylinder && verify_failures > 0) {
        --verify_failures;
        ++verifies;
        return STATUS_CRC;
    }
    return MemoryDiskette::verify(head, cylinder, first, count);
}

// The plain pointer is taken before the move empties `d`; the bay then holds the disk.
QuietVolume::QuietVolume(std::unique_ptr<MemoryDiskette> d) : disk(d.get())
{
    set_console(nullptr);
    bay.insert(0, std::move(d), false);
}
