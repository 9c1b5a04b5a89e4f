// The BASIC text tokeniser: a PC text to the tokenised program, whole.
// A refusal says why and where.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_stream.h"

// One line of the program made: where it ends in the program, and how many
// reads of the text had been made when it was complete (the read that met
// the end of the text counts as one).
struct TokenisedLine {
    size_t end;
    uint32_t reads;
};

struct Tokenised {
    enum Error {
        None,
        LineNumber,    // a line number above 9999
        OddQuotes,     // an odd number of quote characters in `line`
        BadNumber,     // `number` reads as no number
        NumberTooBig,  // `number` reaches 2^127
        NumberTooLong, // a number text of more than 99 characters
        LineTooLong,   // the kept bytes of `line` exceed the line buffer
    } error = None;
    unsigned line = 0;  // the line refused
    std::string number; // the number text refused

    std::vector<uint8_t> program; // the lines made, refused or not
    std::vector<TokenisedLine> lines;
    uint32_t reads = 0; // reads of the text made in all
    bool cut = false;   // reading stopped once the program passed the limit
};

constexpr int LINE_BUF_SIZE = 1024;

// tokenise: every line of `text` until its end, or until the program
// holds more than `limit` bytes (then `cut`). Spaces outside strings and
// comments are dropped, keyword texts (any letter case unless
// `case_sensitive`) become tokens, each number gets its hidden number and
// each DEF FN parameter its slot, and ^XX escapes become their bytes.
// Stops at the first line it refuses.
Tokenised tokenise(ByteSource &text, bool case_sensitive, size_t limit);

// The token of a keyword whose last character stands at text[k], or 0.
// Looks at no byte after k.
int16_t comp_com(const uint8_t *text, int k, bool case_sensitive);

// The hidden number of a collected number text: Bad when no number can be
// read from it, TooBig when it reaches 2^127.
enum class NumberError { None, Bad, TooBig };
NumberError hidden_number(const char *text, uint8_t *five);
// The hidden number of the digits after BIN: their value in binary, or
// as hidden_number reads them when they are not all binary digits.
NumberError binary_number(const char *text, uint8_t *five);
