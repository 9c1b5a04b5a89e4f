// Test support for the tape codec: ROM blocks, standard headers, .TAP and
// TZX files built block by block, and a tape of standard pairs.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "formats/tape.h"
#include "support/disk_file_bytes.h"
#include "test_pattern.h"

// Low byte first, so 1000 (0x03E8) goes out as E8 03. Bits above the sixteenth are dropped without
// notice.
inline void add16(Bytes &out, unsigned v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
// The low sixteen bits go first, then the third byte: 6914 (0x1B02) becomes 02 1B 00.
inline void add24(Bytes &out, unsigned v)
{
    add16(out, v);
    out.push_back(static_cast<uint8_t>(v >> 16));
}

// A block as the ROM saves it: flag, bytes, XOR checksum.
inline Bytes rom_block(uint8_t flag, const Bytes &body)
{
    Bytes b{flag};
    b.insert(b.end(), body.begin(), body.end());
    uint8_t x = 0;
    // The flag is already in `b`, so it counts towards the checksum: flag 0xFF with the single
    // byte 0x01 gives 0xFE. The checksum is added only after the loop, which makes the XOR of the
    // finished block zero.
    for (uint8_t v : b)
        x ^= v;
    b.push_back(x);
    return b;
}

// The 17 bytes of a standard header.
inline Bytes header17(uint8_t type, const char *name10, unsigned length, unsigned param1, unsigned param2)
{
    Bytes h{type};
    // Ten bytes are copied whatever they hold, so `name10` must be padded to ten; a shorter string
    // would be read past its end.
    h.insert(h.end(), name10, name10 + 10);
    add16(h, length);
    add16(h, param1);
    add16(h, param2);
    return h;
}

inline Bytes header_block(uint8_t type, const char *name10, unsigned length, unsigned param1, unsigned param2)
{
    return rom_block(0x00, header17(type, name10, length, param1, param2));
}

// A .TAP of these blocks.
inline Bytes tap_of(const std::vector<Bytes> &blocks)
{
    Bytes t;
    for (const auto &b : blocks) {
        // The length counts the flag and checksum too, so a header block is preceded by 19, not
        // 17. It has sixteen bits, which limits a block to 65535 bytes.
        add16(t, static_cast<unsigned>(b.size()));
        t.insert(t.end(), b.begin(), b.end());
    }
    return t;
}

// A TZX, block by block.
struct Tzx {
    // Signature, end-of-text byte and version 1.20. Each method appends one block and returns the
    // same object, so calls chain and their order is the order on the tape.
    Bytes bytes{'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};
    Tzx &standard(const Bytes &block)
    {
        bytes.push_back(0x10);
        add16(bytes, 1000);
        add16(bytes, static_cast<unsigned>(block.size()));
        bytes.insert(bytes.end(), block.begin(), block.end());
        return *this;
    }
    Tzx &turbo(const Bytes &block, uint8_t last_bits = 8)
    {
        bytes.push_back(0x11);
        // Pilot pulse, two sync pulses, the zero and one bit pulses, then the number of pilot
        // pulses.
        for (unsigned v : {1000u, 400u, 450u, 500u, 1000u, 3000u}) // twice the ROM's speed
            add16(bytes, v);
        bytes.push_back(last_bits);
        add16(bytes, 1000);
        // The length takes three bytes here, against two in a standard block.
        add24(bytes, static_cast<unsigned>(block.size()));
        bytes.insert(bytes.end(), block.begin(), block.end());
        return *this;
    }
    // Carries no pilot or sync of its own, only the two bit lengths and the data; `tone` and
    // `pulses` can supply what comes before it.
    Tzx &pure_data(const Bytes &block, uint8_t last_bits = 8)
    {
        bytes.push_back(0x14);
        add16(bytes, 855);
        add16(bytes, 1710);
        bytes.push_back(last_bits);
        add16(bytes, 1000);
        add24(bytes, static_cast<unsigned>(block.size()));
        bytes.insert(bytes.end(), block.begin(), block.end());
        return *this;
    }
    Tzx &tone(unsigned length, unsigned pulses)
    {
        bytes.push_back(0x12);
        add16(bytes, length);
        add16(bytes, pulses);
        return *this;
    }
    Tzx &pulses(const std::vector<unsigned> &lengths)
    {
        bytes.push_back(0x13);
        // The count is a single byte, so more than 255 lengths would wrap and no longer match what
        // follows.
        bytes.push_back(static_cast<uint8_t>(lengths.size()));
        for (unsigned l : lengths)
            add16(bytes, l);
        return *this;
    }
    Tzx &direct_recording(const Bytes &samples)
    {
        bytes.push_back(0x15);
        add16(bytes, 79);
        add16(bytes, 0);
        // All eight bits of the last sample byte are used.
        bytes.push_back(8);
        add24(bytes, static_cast<unsigned>(samples.size()));
        bytes.insert(bytes.end(), samples.begin(), samples.end());
        return *this;
    }
    Tzx &text(const std::string &s)
    {
        bytes.push_back(0x30);
        // One length byte again, so the text can have at most 255 characters.
        bytes.push_back(static_cast<uint8_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
};

inline std::array<uint8_t, 10> name_of(const char *ten)
{
    std::array<uint8_t, 10> n;
    std::copy(ten, ten + 10, n.begin());
    return n;
}

// The standard pairs of one tape: a program with variables and auto-start,
// one without, both kinds of array, code and a SCREEN$.
struct Pair {
    uint8_t type;
    const char *name;
    // For a program, `param1` is the auto-start line and `param2` the length without variables;
    // for code, `param1` is the load address.
    unsigned param1, param2;
    Bytes body;
};
inline std::vector<Pair> standard_pairs()
{
    return {
        {0, "loader    ", 10, 30, pattern(45, 1)},      // 30 bytes of program, 15 of variables
        {0, "no start  ", 0x8000, 12, pattern(12, 2)},   // no auto-start line
        {1, "numbers   ", 0xC100 | 0x81u, 0x8000, pattern(26, 3)},
        {2, "words     ", 0xC300, 0x8000, pattern(40, 4)},
        {3, "game code ", 32768, 32768, pattern(2000, 5)},
        {3, "scr\x7f" "een   ", 16384, 32768, pattern(6912, 6)},
    };
}
inline Bytes tap_of_pairs(const std::vector<Pair> &pairs)
{
    std::vector<Bytes> blocks;
    for (const auto &p : pairs) {
        // The header gives the body's length alone: a body of 45 bytes is announced as 45, while
        // its .TAP block is 47 long. Each pair adds its header first, so pair n starts at block
        // 2n, counting from zero.
        blocks.push_back(header_block(p.type, p.name, static_cast<unsigned>(p.body.size()), p.param1, p.param2));
        blocks.push_back(rom_block(0xFF, p.body));
    }
    return tap_of(blocks);
}
