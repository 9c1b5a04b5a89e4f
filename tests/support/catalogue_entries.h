// Test support: directory entries written straight into the disk image.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "core/layout.h"

// Makes the 256 bytes at `e` an entry of this type, name (padded with
// spaces) and sector count; every other byte 0.
inline void make_entry(uint8_t *e, uint8_t type, const std::string &name, unsigned sectors = 1)
{
    std::memset(e, 0, entry::SIZE);
    e[entry::TYPE] = type;
    std::string padded = (name + std::string(entry::NAME_LEN, ' ')).substr(0, entry::NAME_LEN);
    std::memcpy(e + entry::NAME, padded.data(), entry::NAME_LEN);
    set_entry_sectors(e, sectors);
}

// A BASIC entry with its header copy: auto-run line `line` (0xFFFF none).
inline void make_basic(uint8_t *e, const std::string &name, unsigned sectors, uint16_t length, uint16_t line)
{
    make_entry(e, KIND_BASIC, name, sectors);
    e[entry::HEADER] = 0;
    put16(e + entry::LENGTH, length);
    put16(e + entry::START, 23755);
    put16(e + entry::PROG_LEN, length);
    put16(e + entry::AUTO_RUN, line);
}

// A code entry with its header copy.
inline void make_code(uint8_t *e, const std::string &name, unsigned sectors, uint16_t start, uint16_t length)
{
    make_entry(e, KIND_CODE, name, sectors);
    e[entry::HEADER] = 3;
    put16(e + entry::LENGTH, length);
    put16(e + entry::START, start);
}

// An opentype entry of this 32-bit length.
inline void make_opentype(uint8_t *e, const std::string &name, unsigned sectors, uint32_t length)
{
    make_entry(e, KIND_OPENTYPE, name, sectors);
    set_opentype_length(e, length);
}
