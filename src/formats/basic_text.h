// BASIC programs as text in zmakebas's input language, both ways: the form
// the commands read and write.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/listing.h"
#include "core/byte_stream.h"

// The two text forms of a BASIC program: the listing of the menus (^XX
// escapes), and zmakebas's language, which the commands read and write.
enum class BasicForm : uint8_t { Listing, Text };

// A text read as a program, or why it was refused.
struct BasicText {
    enum Error {
        None,
        NoLineNumber, // a line that starts with no line number
        LineNumber,   // a line number above 9999
        BadEscape,    // `detail`: a backslash escape that cannot be read
        BadBin,       // `detail`: BIN followed by a digit that is not binary
        NumberTooBig, // `detail`: a number that reaches 2^127
        LineTooLong,  // a program line of more than 65535 bytes
    } error = None;
    unsigned text_line = 0; // the line of the text refused, from 1
    std::string detail;
    std::vector<uint8_t> program;
    std::optional<uint16_t> auto_run; // from an "#autorun N" line
};

// read_basic_text: a text as zmakebas reads it. Lines starting with '#'
// are comments ("#autorun N" gives the autorun line), blank lines are
// skipped, a '\' at the end of a line joins the next one; keywords in any
// case where no letter stands directly before or after them, spaces
// outside strings and comments dropped, a hidden number after each number,
// backslash escapes turned into their bytes. Where zmakebas stores
// otherwise than the Spectrum's editor, the editor's form is made: each
// DEF FN parameter gets its slot, a number gets the form the editor gives
// it, VAL$ is its own keyword and digits in a name are the name's.
// Stops at the first line it refuses.
BasicText read_basic_text(std::span<const uint8_t> text);

// list_basic_text: the program lines of the first `length` bytes of
// `program` as a text that read_basic_text and zmakebas both read back as
// the same bytes: keywords spelled out, the program's own digits where
// their hidden number is what they give, escapes for what the text cannot
// show otherwise. An autorun line (any value but 0xFFFF) goes first as
// "#autorun N". Errors as list_basic's; the lines complete before one are
// written.
ListingResult list_basic_text(ByteSource &program, uint32_t length, uint16_t auto_run, ByteSink &text);
