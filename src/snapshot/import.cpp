// Snapshot import: .Z80 (versions 1 to 3, 48K and 128K) and 48K .SNA
// files to +D/DISCiPLE snapshots.
#include <cstring>
#include <memory>
#include <new>

#include "platform/console.h"
#include "snapshot/codec.h"
#include "snapshot/layout.h"
#include "menus/session.h"
#include "snapshot/snapshot.h"

namespace {

const char END_OF_FILE[] = "\nEnd of file.\nPress any key.\n";
const char CORRUPT_PAGES[] = "\ncompression data is corrupt.\nPress any key.\n";

// Ends the conversion with a message: closes the PC file, waits for a key.
// The sector cache is emptied, since buffer may hold a part-filled sector.
int give_up(Volume &v, FILE *input, const char *message)
{
    if (message)
        cputs(message);
    std::fclose(input);
    v.forget_cache();
    getch();
    return 0;
}

bool read_bytes(FILE *input, uint8_t *dest, size_t n) { return std::fread(dest, 1, n, input) == n; }

// A block length, low byte first; -1 at the end of the file, after
// giving up.
int get_decomp_len(Volume &v, FILE *input)
{
    uint8_t b[2];
    if (!read_bytes(input, b, 2)) {
        give_up(v, input, END_OF_FILE);
        return -1;
    }
    return get16(b);
}

// The head of a version 2 or 3 block: its length and page. False after
// giving up.
bool block_head(Volume &v, FILE *input, int &len, int &page)
{
    len = get_decomp_len(v, input);
    if (len < 0)
        return false;
    page = std::getc(input);
    if (page == EOF) {
        give_up(v, input, END_OF_FILE);
        return false;
    }
    return true;
}

// The 16384 bytes of a page. A version 3 block of length 0xFFFF holds
// them uncompressed. False after giving up.
bool block_data(Volume &v, FILE *input, int version, int len, uint8_t *page)
{
    if (version == 2 && len == z80::UNCOMPRESSED_BLOCK) {
        if (!read_bytes(input, page, PAGE_LEN)) {
            give_up(v, input, END_OF_FILE);
            return false;
        }
        return true;
    }
    if (decompress_block(input, static_cast<uint32_t>(len), page, PAGE_LEN)) {
        give_up(v, input, nullptr);
        return false;
    }
    return true;
}

// Erases the half-made snapshot in entry n (counted from 0); with `ret`
// set, says that the stack pointer is corrupt. Returns ret - 1, or -1
// when the directory sector cannot be read or written.
int dud_SP(Volume &v, unsigned n, int ret)
{
    unsigned number = n + 1;
    if (v.load_sector(entry_track(number), entry_sector(number)))
        return -1;
    v.forget_cache(); // buffer no longer matches the disk until written
    v.buffer[entry_offset(number) + entry::TYPE] = 0;
    if (v.write_sector(entry_track(number), entry_sector(number)))
        return -1;
    if (ret) {
        cputs("\nStack Pointer is corrupt!\nPress any key.\n");
        getch();
    }
    return ret - 1;
}

// The sector of index `index` along the new file's chain: the file's
// sectors were taken in allocation-map order, so it is the index-th
// sector marked in the file's map in that order. False when there is none.
bool nth_sector(const Geometry &g, const uint8_t *file_FAT, uint32_t index, uint8_t &t, uint8_t &s)
{
    uint32_t count = 0;
    for (int side = 0; side < g.sides; ++side) {
        for (int cylinder = side ? 0 : g.dir_size; cylinder < g.tracks; ++cylinder) {
            uint8_t code = static_cast<uint8_t>(side ? SIDE_BIT | cylinder : cylinder);
            for (uint8_t sec = 1; sec <= 10; ++sec) {
                int used = sector_used(g, file_FAT, code, sec);
                if (used < 0)
                    return false;
                if (used == 1 && count++ == index) {
                    t = code;
                    s = sec;
                    return true;
                }
            }
        }
    }
    return false;
}

// Puts `count` stack bytes into the image from the saved SP on, after
// the directory entry n (from 0) has been written.
int place_stack_bytes(Volume &v, const uint8_t *bytes, int count, uint32_t saved_SP, bool is_128, uint8_t port,
                      const uint8_t *file_FAT, unsigned n)
{
    uint8_t t = 0, s = 0;
    bool in_hand = false;
    uint32_t hand_index = 0;
    for (int i = 0; i < count; ++i) {
        uint32_t x = is_128 ? image_offset_128(saved_SP + i, port) : image_offset_48(saved_SP + i);
        if (!in_hand || x / SECTOR_DATA != hand_index) {
            if (in_hand && v.write_sector(t, s))
                return dud_SP(v, n, 0);
            hand_index = x / SECTOR_DATA;
            if (!nth_sector(v.geo, file_FAT, hand_index, t, s))
                return dud_SP(v, n, 1);
            if (v.load_sector(t, s))
                return dud_SP(v, n, 0);
            v.forget_cache(); // buffer no longer matches the disk until written
            in_hand = true;
        }
        v.buffer[x % SECTOR_DATA] = bytes[i];
    }
    if (v.write_sector(t, s))
        return dud_SP(v, n, 0);
    return 0;
}

// Appends image bytes to the new file; false when the stream failed.
bool write_image(ChainWriter &w, const uint8_t *data, uint32_t n, uint32_t &length)
{
    for (uint32_t i = 0; i < n; ++i) {
        if (w.byte_to_spec(data[i]))
            return false;
        --length;
    }
    return true;
}

} // namespace

int Snap_to_spec(Session &ses, const ffblk &file, unsigned filenumber, const char *filename, FILE *input,
                 uint8_t snap_type, const char *temp_dir)
{
    Volume &v = ses.vol;
    uint8_t header_buf[z80::V3_LEN] = {};
    int version = 0; // 0: version 1, 1: version 2, 2: version 3
    bool is_128 = false;

    cputs("\nReading register data.\n");
    if (snap_type == 0) {
        if (!read_bytes(input, header_buf, z80::MAIN_LEN))
            return give_up(v, input, "End of file.\nPress any key.\n");
        if (get16(header_buf + z80::PC) == 0) {
            if (!read_bytes(input, header_buf + z80::EXTRA_LEN, 2))
                return give_up(v, input, "End of file.\nPress any key.\n");
            unsigned extra = get16(header_buf + z80::EXTRA_LEN);
            if (extra != z80::V2_EXTRA && extra != z80::V3_EXTRA)
                return give_up(v, input, "Cannot handle this .Z80 file.\nPress any key.\n");
            version = extra == z80::V2_EXTRA ? 1 : 2;
            if (!read_bytes(input, header_buf + z80::PC2, extra))
                return give_up(v, input, "End of file.\nPress any key.\n");
            uint8_t mode = header_buf[z80::HW_MODE];
            if (mode == 1 || (version == 1 && mode == 4) || (version == 2 && mode == 5))
                return give_up(v, input, "Interface-1 ROM was paged in, can't convert it.\nPress any key.\n");
            if (mode == 2)
                return give_up(v, input, "SAMRAM was paged in, can't convert it.\nPress any key.\n");
            if (version == 2 && (mode == 3 || mode == 6))
                return give_up(v, input, "MGT ROM was paged in. Can't convert it.\nPress any key.\n");
            header_buf[z80::PC] = header_buf[z80::PC2];
            header_buf[z80::PC + 1] = header_buf[z80::PC2 + 1];
            is_128 = version == 1 ? mode > 2 : mode > 3;
        }
    } else {
        // A longer .SNA file holds a 128K snapshot, whose PC is not on
        // the stack: it cannot be made a 48K snapshot.
        if (file.ff_fsize > sna::FILE_LEN)
            return give_up(v, input, "Cannot handle this .SNA file.\nPress any key.\n");
        if (!read_bytes(input, header_buf, sna::HEADER_LEN))
            return give_up(v, input, END_OF_FILE);
    }

    cprintf("Copying '%c:\\%s\\%s' to %sK Snap shot :   0%% complete\b\b\b\b\b\b\b\b\b\b", ses.pc_drive + 'A', temp_dir,
            file.ff_name, is_128 ? "128" : "48");

    SectorAddr first;
    if (v.get_sec(first)) {
        std::fclose(input);
        return -1;
    }
    const uint32_t tot_len = is_128 ? SNAP128_LEN : SNAP48_LEN;
    uint32_t length = is_128 ? SNAP128_LEN - 1 : SNAP48_LEN;
    ChainWriter w(v, first);
    w.on_sector = [&] { cprintf("\b\b\b%3u", percent_done(tot_len, length)); };
    const uint8_t port = header_buf[z80::PORT_7FFD];

    if (is_128) {
        if (w.byte_to_spec(port)) {
            std::fclose(input);
            return -1;
        }
        std::unique_ptr<uint8_t[]> decomp_buf(new (std::nothrow) uint8_t[PAGE_LEN]);
        if (!decomp_buf)
            return give_up(v, input, "\nNot enough memory to decompress data.\nPress any key.\n");
        for (int i = 0; i < 8; ++i) {
            int len, page;
            if (!block_head(v, input, len, page))
                return 0;
            if (page != z80::FIRST_128K_PAGE + i)
                return give_up(v, input, CORRUPT_PAGES);
            if (!block_data(v, input, version, len, decomp_buf.get()))
                return 0;
            if (!write_image(w, decomp_buf.get(), PAGE_LEN, length)) {
                std::fclose(input);
                return -1;
            }
        }
    } else {
        std::unique_ptr<uint8_t[]> memory(new (std::nothrow) uint8_t[SNAP48_LEN]);
        if (!memory)
            return give_up(v, input, version ? "\nNot enough Memory to decompress data.\nPress any key.\n"
                                          : "\nNot enough memory to decompress data.\nPress any key.\n");
        // A flags byte of 255 stands for 1 in old version 1 files.
        uint8_t flags = header_buf[z80::FLAGS] == 0xFF ? 1 : header_buf[z80::FLAGS];
        if (snap_type == 1 || (version == 0 && !(flags & z80::FLAG_COMPRESSED))) {
            if (!read_bytes(input, memory.get(), SNAP48_LEN))
                return give_up(v, input, END_OF_FILE);
        } else if (version == 0) {
            uint32_t block_len = file.ff_fsize > z80::MAIN_LEN ? file.ff_fsize - z80::MAIN_LEN : 0;
            if (decompress_block(input, block_len, memory.get(), SNAP48_LEN))
                return give_up(v, input, nullptr);
        } else {
            // Pages 8, 4 and 5 hold 0x4000, 0x8000 and 0xC000, in any order.
            bool placed[3] = {};
            for (int i = 0; i < 3; ++i) {
                int len, page;
                if (!block_head(v, input, len, page))
                    return 0;
                int slot = page == 8 ? 0 : page == 4 ? 1 : page == 5 ? 2 : -1;
                if (slot < 0 || placed[slot])
                    return give_up(v, input, CORRUPT_PAGES);
                placed[slot] = true;
                if (!block_data(v, input, version, len, memory.get() + slot * PAGE_LEN))
                    return 0;
            }
        }
        if (!write_image(w, memory.get(), SNAP48_LEN, length)) {
            std::fclose(input);
            return -1;
        }
    }
    std::fclose(input);

    // The last sector ends the chain.
    if (w.finish_spec_file())
        return -1;
    cputs("\b\b\b100\n");

    uint32_t saved_SP = (get16(header_buf + (snap_type ? sna::SP : z80::SP)) - (snap_type ? 4u : 6u)) & 0xFFFF;
    if (saved_SP < SAVED_SP_LOW || saved_SP > SAVED_SP_HIGH) {
        cputs("\nStack Pointer is corrupt!\nPress any key\n");
        getch();
        return 0;
    }

    if (v.load_sector(entry_track(filenumber), entry_sector(filenumber)))
        return -1;
    v.forget_cache(); // buffer no longer matches the disk until written
    uint8_t *e = v.buffer + entry_offset(filenumber);
    e[entry::TYPE] = is_128 ? KIND_SNAP128 : KIND_SNAP48;
    std::memcpy(e + entry::NAME, filename, entry::NAME_LEN);
    set_entry_sectors(e, static_cast<unsigned>(w.sectors));
    e[entry::FIRST_TRACK] = first.track;
    e[entry::FIRST_SECTOR] = first.sector;
    std::memcpy(e + entry::MAP, w.file_map, MAP_BYTES);
    for (const RegisterPlace &r : entry_registers)
        std::memcpy(e + r.entry, header_buf + (snap_type ? r.sna : r.z80), r.width);
    e[snap::R] = header_buf[snap_type ? sna::R : z80::R];
    put16(e + snap::SP, saved_SP);
    if (v.write_sector(entry_track(filenumber), entry_sector(filenumber)))
        return -1;

    uint8_t bytes[stack::SIZE];
    int count;
    if (snap_type) {
        std::memcpy(bytes, header_buf + sna::IFF, 4); // IFF, R, F, A; the PC is in memory
        count = 4;
    } else {
        uint8_t iff = header_buf[z80::IFF1] | header_buf[z80::IFF2];
        bytes[stack::IFF] = iff ? static_cast<uint8_t>(iff | stack::IFF_ENABLED) : 0;
        bytes[stack::R] =
            static_cast<uint8_t>((header_buf[z80::R] & 0x7F) | ((header_buf[z80::FLAGS] & z80::FLAG_R7) << 7));
        bytes[stack::F] = header_buf[z80::F];
        bytes[stack::A] = header_buf[z80::A];
        bytes[stack::PC] = header_buf[z80::PC];
        bytes[stack::PC + 1] = header_buf[z80::PC + 1];
        count = stack::SIZE;
    }
    return place_stack_bytes(v, bytes, count, saved_SP, is_128, port, w.file_map, filenumber - 1);
}
