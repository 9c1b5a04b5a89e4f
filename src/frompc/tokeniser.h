// The BASIC text tokeniser: PC text lines to tokenised program lines on the
// data stream of a file being imported.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "core/chain.h"

// What one import of a PC file shares with the BASIC conversion.
struct import_file {
    FILE *source = nullptr;
    bool at_end = false;      // the read that met the end of the file is made
    uint32_t counter = 0;     // source bytes not yet read (BASIC: one more)
    uint32_t tot_length = 0;  // the source's size, for the percentage
    uint32_t file_length = 0; // data bytes written after the file header
    ChainWriter *out = nullptr; // the new file's data stream
};

// One byte of the source, or -1 at its end. Every read counts down
// `counter`, the one that meets the end too; after it no more are made.
int read_source(import_file &f);

constexpr int LINE_BUF_SIZE = 1024;
// The writing pass gives a line at most 7 bytes for each byte of the line
// buffer: a byte that ends a number and opens a parameter slot writes 13,
// but the number before it has a byte of 1.
constexpr int BODY_SIZE = 7 * LINE_BUF_SIZE;
struct basic_buffers {
    uint8_t line[LINE_BUF_SIZE]; // one text line, tokenised in place
    uint8_t body[BODY_SIZE];     // the line body as it goes to the disk
};

// Before the progress line: asks whether keywords are case-sensitive,
// counts the read that will meet the end of the file, makes the start
// address 23755 and obtains the buffers. 0, or -1 without memory (said).
int basic_prepare(import_file &f, bool &case_sensitive, uint16_t &start, std::unique_ptr<basic_buffers> &buffers);

// Reads the source to its end and writes every line. BASIC_CONVERTED when
// all lines are written; 0 when the file is refused (said, key awaited);
// -1 when a write failed (said). The buffers go on every way out.
constexpr int BASIC_CONVERTED = 1;
int basic_convert(import_file &f, std::unique_ptr<basic_buffers> buffers, bool case_sensitive);

// The token of a keyword whose last character stands at text[k], or 0.
// Looks at no byte after k.
int16_t comp_com(const uint8_t *text, int k, bool case_sensitive);

// The hidden number of a collected number text. 0, or NUMBER_BAD when no
// number can be read from it, NUMBER_TOO_BIG when it reaches 2^127.
enum : int { NUMBER_BAD = 1, NUMBER_TOO_BIG = 2 };
int hidden_number(const char *text, uint8_t *five);
