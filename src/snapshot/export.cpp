// Snapshot export: +D/DISCiPLE snapshots to .Z80 (version 1 for 48K,
// version 2 for 128K) and .SNA files.
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "platform/console.h"
#include "snapshot/codec.h"
#include "snapshot/layout.h"
#include "snapshot/snapshot.h"

namespace {

// Writes bytes to the PC file; false when it cannot take them (disk
// full, I/O error), errno saying why.
bool put_bytes(FILE *out, const uint8_t *data, size_t n) { return std::fwrite(data, 1, n, out) == n; }

} // namespace

int snapshot_to_pc(Volume &v, FILE *out, int offset, uint8_t snap_type)
{
    // The entry is kept: buffer is needed for the file's sectors.
    uint8_t e[entry::SIZE];
    std::memcpy(e, v.buffer + offset, sizeof e);
    const bool is_128 = (e[entry::TYPE] & KIND_MASK) == KIND_SNAP128;
    uint32_t file_length = is_128 ? SNAP128_LEN : SNAP48_LEN;
    uint32_t tot_length = file_length;
    uint32_t SP = get16(e + snap::SP);
    const uint8_t s_track = e[entry::FIRST_TRACK], s_sector = e[entry::FIRST_SECTOR];
    const unsigned sectors = entry_sectors(e);
    uint8_t sector_list[MAP_BYTES];
    std::memcpy(sector_list, e + entry::MAP, sizeof sector_list);

    uint8_t header_buf[z80::V2_LEN] = {};
    int header_len = snap_type ? sna::HEADER_LEN : z80::MAIN_LEN;
    for (const RegisterPlace &r : entry_registers)
        std::memcpy(header_buf + (snap_type ? r.sna : r.z80), e + r.entry, r.width);

    if (v.load_sector(s_track, s_sector))
        return -1;
    uint8_t port = 0;
    uint32_t col_point;
    if (is_128) {
        port = v.buffer[0];
        col_point = image_offset_128(BORDCR, port);
        header_len = z80::V2_LEN;
        put16(header_buf + z80::EXTRA_LEN, z80::V2_EXTRA);
    } else {
        col_point = image_offset_48(BORDCR);
    }

    // Where the six stack bytes lie in the image. Stack bytes that run
    // over the end of bank 5 or bank 2 continue in the next bank of the
    // address space. A saved SP whose bytes are not all in RAM leaves no
    // register data to find.
    if (SP < SAVED_SP_LOW || SP > SAVED_SP_HIGH) {
        cputs("\nCould not retreive vital Register data.\nPress any key.\n");
        getch();
        return 0;
    }
    uint32_t wanted[stack::SIZE];
    uint32_t furthest = col_point;
    for (int i = 0; i < stack::SIZE; ++i) {
        wanted[i] = is_128 ? image_offset_128(SP + i, port) : image_offset_48(SP + i);
        if (wanted[i] > furthest)
            furthest = wanted[i];
    }
    const uint32_t extra_bytes = (furthest + SECTOR_DATA - 1) / SECTOR_DATA * SECTOR_DATA;
    tot_length += extra_bytes;

    // Pre-scan: the header comes first in the PC file, but the border and
    // A, F, R, PC and the interrupt state lie in the image.
    v.forget_cache();
    v.buffer[LINK_TRACK] = s_track;
    v.buffer[LINK_SECTOR] = s_sector;
    uint8_t colour = 8;
    uint8_t data_temp[stack::SIZE] = {};
    int stack_taken = 0;
    for (uint32_t d = 0; d < sectors && (colour == 8 || stack_taken < stack::SIZE); ++d) {
        uint8_t t = v.buffer[LINK_TRACK], s = v.buffer[LINK_SECTOR];
        if (t == 0 && s == 0) {
            cputs("\nEnd of File error.\nPress any key.\n");
            getch();
            return -1;
        }
        if (v.load_sector(t, s))
            return -1;
        cprintf("\b\b\b%3u", static_cast<unsigned>((d + 1) * 51000u / tot_length));
        if (col_point / SECTOR_DATA == d)
            colour = (v.buffer[col_point % SECTOR_DATA] / 8) & 7;
        for (int i = 0; i < stack::SIZE; ++i) {
            if (wanted[i] / SECTOR_DATA == d) {
                data_temp[i] = v.buffer[wanted[i] % SECTOR_DATA];
                ++stack_taken;
            }
        }
    }
    if (colour == 8)
        colour = 0;
    if (stack_taken < stack::SIZE) {
        cputs("\nCould not retreive vital Register data.\nPress any key.\n");
        getch();
        return 0;
    }

    const uint8_t r = data_temp[stack::R];
    const bool enabled = data_temp[stack::IFF] & stack::IFF_ENABLED;
    if (snap_type) {
        SP += 4; // the PC stays on the stack
        std::memcpy(header_buf + sna::IFF, data_temp, 4); // IFF, R, F, A
        put16(header_buf + sna::SP, SP);
        header_buf[sna::IM] = interrupt_mode(header_buf[sna::I]);
        header_buf[sna::BORDER] = colour;
    } else {
        SP += 6;
        header_buf[z80::A] = data_temp[stack::A];
        header_buf[z80::F] = data_temp[stack::F];
        header_buf[z80::PC] = data_temp[stack::PC];
        header_buf[z80::PC + 1] = data_temp[stack::PC + 1];
        put16(header_buf + z80::SP, SP);
        header_buf[z80::R] = r;
        header_buf[z80::FLAGS] =
            static_cast<uint8_t>((r & 0x80 ? z80::FLAG_R7 : 0) + colour * 2 + z80::FLAG_COMPRESSED);
        header_buf[z80::IFF1] = header_buf[z80::IFF2] = enabled ? 0xFF : 0;
        header_buf[z80::IM] = interrupt_mode(header_buf[z80::I]);
        if (is_128) {
            header_buf[z80::PC2] = data_temp[stack::PC];
            header_buf[z80::PC2 + 1] = data_temp[stack::PC + 1];
            put16(header_buf + z80::PC, 0);
            header_buf[z80::HW_MODE] = z80::HW_128K_V2;
            header_buf[z80::PORT_7FFD] = port;
        }
    }

    v.forget_cache();
    ChainReader in(v, sectors, sector_list, is_128 ? file_length - 1 : file_length, tot_length);
    in.on_progress = [](unsigned percent) { cprintf("\b\b\b%3u", percent); };
    // A 128K image's port byte is in the header already.
    if (in.start({s_track, s_sector}, is_128 ? 1 : 0))
        return -1;
    if (!put_bytes(out, header_buf, header_len))
        return SNAPSHOT_WRITE_FAILED;

    if (snap_type) {
        uint8_t memory[SECTOR_DATA];
        for (uint32_t done = 0; done < SNAP48_LEN;) {
            uint32_t n = 0;
            for (; n < sizeof memory && done < SNAP48_LEN; ++n, ++done) {
                int c = in.byte_from_spec();
                if (c < 0)
                    return -1;
                memory[n] = static_cast<uint8_t>(c);
            }
            if (!put_bytes(out, memory, n))
                return SNAPSHOT_WRITE_FAILED;
        }
    } else {
        uint32_t block = is_128 ? PAGE_LEN : SNAP48_LEN;
        std::unique_ptr<uint8_t[]> comp_buff(new (std::nothrow) uint8_t[compress_area(block)]);
        if (!comp_buff) {
            cputs(is_128 ? "Insufficient memory to handle 128K Snapshots.\nPress any key."
                         : "Insufficient memory to handle 48K Snapshots.\nPress any key.");
            getch();
            return 0;
        }
        for (int n = 0; n < (is_128 ? 8 : 1); ++n) {
            uint32_t comp_len = compress_block(comp_buff.get(), block, in);
            if (comp_len == 0)
                return -1;
            if (is_128) {
                const uint8_t block_head[3] = {static_cast<uint8_t>(comp_len), static_cast<uint8_t>(comp_len >> 8),
                                               static_cast<uint8_t>(z80::FIRST_128K_PAGE + n)};
                if (!put_bytes(out, block_head, sizeof block_head))
                    return SNAPSHOT_WRITE_FAILED;
            }
            if (!put_bytes(out, comp_buff.get(), comp_len))
                return SNAPSHOT_WRITE_FAILED;
        }
    }
    return 1;
}
