// Files laid onto a disk in memory as the +D/DISCiPLE stores them, for tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/layout.h"
#include "platform/memory_diskette.h"

using Bytes = std::vector<uint8_t>;

// Lays files onto a standard disk (80 tracks, 2 sides, 4 directory
// tracks): each file's chain takes the next free data sectors in map order.
struct DiskBuilder {
    MemoryDiskette &disk;
    int next_bit = 0;

    static void track_sector_of(int bit, uint8_t &t, uint8_t &s)
    {
        int linear = bit / 10 + 4;
        t = static_cast<uint8_t>(linear < 80 ? linear : linear - 80 + 128);
        s = static_cast<uint8_t>(bit % 10 + 1);
    }

    // Writes `data` as the chain of entry n (1-based) and fills the entry's
    // type, name, sector count, first sector and map. Returns the entry.
    uint8_t *add_file(unsigned n, uint8_t type, const char *name, const Bytes &data)
    {
        uint8_t *e = disk.sector_data(entry_track(n), entry_sector(n)) + entry_offset(n);
        std::memset(e, 0, entry::SIZE);
        e[entry::TYPE] = type;
        std::memset(e + entry::NAME, ' ', entry::NAME_LEN);
        std::memcpy(e + entry::NAME, name, std::min(std::strlen(name), static_cast<size_t>(entry::NAME_LEN)));
        size_t count = data.empty() ? 1 : (data.size() + SECTOR_DATA - 1) / SECTOR_DATA;
        set_entry_sectors(e, static_cast<unsigned>(count));
        for (size_t i = 0; i < count; ++i) {
            int bit = next_bit++;
            uint8_t t, s;
            track_sector_of(bit, t, s);
            if (i == 0) {
                e[entry::FIRST_TRACK] = t;
                e[entry::FIRST_SECTOR] = s;
            }
            e[entry::MAP + bit / 8] |= static_cast<uint8_t>(1 << (bit % 8));
            uint8_t *sec = disk.sector_data(t, s);
            std::memset(sec, 0, 512);
            size_t from = i * SECTOR_DATA;
            size_t n_bytes = std::min(data.size() - std::min(data.size(), from), static_cast<size_t>(SECTOR_DATA));
            if (n_bytes)
                std::memcpy(sec, data.data() + from, n_bytes);
            if (i + 1 < count)
                track_sector_of(next_bit, sec[LINK_TRACK], sec[LINK_SECTOR]);
        }
        return e;
    }

    // A file of type 1-4: the 9-byte header, then `body`; the header is
    // copied into entry bytes 211-219.
    uint8_t *add_with_header(unsigned n, uint8_t type, const char *name, const Bytes &body, uint16_t start,
                             uint16_t prog_len, uint16_t auto_run)
    {
        Bytes data(header::SIZE);
        data[header::TYPE] = static_cast<uint8_t>(type - 1);
        put16(&data[header::LENGTH], static_cast<unsigned>(body.size()));
        put16(&data[header::START], start);
        put16(&data[header::PROG_LEN], prog_len);
        put16(&data[header::AUTO_RUN], auto_run);
        data.insert(data.end(), body.begin(), body.end());
        uint8_t *e = add_file(n, type, name, data);
        std::memcpy(e + entry::HEADER, data.data(), header::SIZE);
        return e;
    }
    uint8_t *add_basic(unsigned n, const char *name, const Bytes &program, size_t variables = 0)
    {
        Bytes body = program;
        body.insert(body.end(), variables, 0x80);
        return add_with_header(n, KIND_BASIC, name, body, 23755, static_cast<uint16_t>(program.size()), 0xFFFF);
    }
    uint8_t *add_code(unsigned n, const char *name, const Bytes &code, uint16_t start = 32768)
    {
        return add_with_header(n, KIND_CODE, name, code, start, 0, 0);
    }
    uint8_t *add_opentype(unsigned n, const char *name, const Bytes &data)
    {
        uint8_t *e = add_file(n, KIND_OPENTYPE, name, data);
        set_opentype_length(e, static_cast<uint32_t>(data.size()));
        return e;
    }
};

// A BASIC program line: number (high byte first), body length (low byte
// first), and the body given in pieces of text and bytes.
struct Piece {
    Bytes bytes;
    Piece(const char *text) : bytes(text, text + std::strlen(text)) {}
    Piece(std::initializer_list<uint8_t> b) : bytes(b) {}
    Piece(int byte) : bytes{static_cast<uint8_t>(byte)} {}
};
inline Bytes basic_line(unsigned number, std::initializer_list<Piece> body)
{
    Bytes line(4);
    for (const Piece &p : body)
        line.insert(line.end(), p.bytes.begin(), p.bytes.end());
    const size_t size = line.size() - 4;
    line[0] = static_cast<uint8_t>(number >> 8);
    line[1] = static_cast<uint8_t>(number);
    line[2] = static_cast<uint8_t>(size);
    line[3] = static_cast<uint8_t>(size >> 8);
    return line;
}
// The hidden small-integer form of 0-65535.
inline Piece hidden(unsigned v) { return Piece{0x0E, 0x00, 0x00, static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), 0x00}; }
