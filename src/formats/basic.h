// Spectrum BASIC as stored: the keyword table and the hidden numbers.
// Both the listing and the tokeniser use them.
#pragma once

#include <cstdint>

// Entries 0-92 are the keywords of tokens 0xA3-0xFF; 93-97 are the
// spellings without a space of DEF FN, OPEN #, CLOSE #, GO TO and GO SUB.
constexpr int KEYWORDS = 93;
constexpr int COMMAND_ENTRIES = 98;
constexpr uint8_t FIRST_TOKEN = 0xA3;
constexpr int FUNCTION_ENTRIES = 43; // entries 0-42: the function group
inline constexpr const char *const commands[COMMAND_ENTRIES] = {
    "SPECTRUM", "PLAY", "RND", "INKEY$", "PI", "FN", "POINT", "SCREEN$",
    "ATTR", "AT", "TAB", "VAL$", "CODE", "VAL", "LEN", "SIN",
    "COS", "TAN", "ASN", "ACS", "ATN", "LN", "EXP", "INT",
    "SQR", "SGN", "ABS", "PEEK", "IN", "USR", "STR$", "CHR$",
    "NOT", "BIN", "OR", "AND", "<=", ">=", "<>", "LINE",
    "THEN", "TO", "STEP",
    "DEF FN", "CAT", "FORMAT", "MOVE", "ERASE", "OPEN #", "CLOSE #", "MERGE",
    "VERIFY", "BEEP", "CIRCLE", "INK", "PAPER", "FLASH", "BRIGHT", "INVERSE",
    "OVER", "OUT", "LPRINT", "LLIST", "STOP", "READ", "DATA", "RESTORE",
    "NEW", "BORDER", "CONTINUE", "DIM", "REM", "FOR", "GO TO", "GO SUB",
    "INPUT", "LOAD", "LIST", "LET", "PAUSE", "NEXT", "POKE", "PRINT",
    "PLOT", "RUN", "SAVE", "RANDOMIZE", "IF", "CLS", "DRAW", "CLEAR",
    "RETURN", "COPY",
    "DEFFN", "OPEN#", "CLOSE#", "GOTO", "GOSUB",
};

// The token of a table entry (the alternative spellings give their
// keyword's token).
constexpr uint8_t token_of_entry(int entry)
{
    constexpr uint8_t alternative_tokens[] = {0xCE, 0xD3, 0xD4, 0xEC, 0xED};
    return entry < KEYWORDS ? static_cast<uint8_t>(FIRST_TOKEN + entry) : alternative_tokens[entry - KEYWORDS];
}

// Bytes of a line body.
constexpr uint8_t BASIC_ENTER = 0x0D;
constexpr uint8_t NUMBER_MARK = 0x0E;
constexpr uint8_t TOKEN_IN = 0xBF;
constexpr uint8_t TOKEN_BIN = 0xC4;
constexpr uint8_t TOKEN_DEF_FN = 0xCE;
constexpr uint8_t TOKEN_REM = 0xEA;
constexpr uint16_t BASIC_START = 23755; // start address of a program
constexpr uint16_t NO_AUTO_RUN = 0xFFFF;

// Whether c belongs to a number's text, as both directions read it: a
// digit or a point starts one or goes on with it; an E (either case) only
// goes on with one, and a sign only directly after its E.
constexpr bool number_character(int c, bool in_number, int last)
{
    if ((c >= '0' && c <= '9') || c == '.')
        return true;
    if (!in_number)
        return false;
    return c == 'E' || c == 'e' || ((c == '+' || c == '-') && (last == 'E' || last == 'e'));
}

// The value of a hidden number, in either of its two forms.
double decode_number(const uint8_t *five);
// How a mantissa that rounds up past 32 bits is stored: as the next power
// of two, or kept at all ones below it (as zmakebas stores it).
enum class MantissaCarry : uint8_t { NextPower, AllOnes };
// The hidden number of a value of 0 or more: the small-integer form when
// `small` is set (the value is then a whole number 0-65535), otherwise the
// floating form with its mantissa rounded to 32 bits. A value below
// 2^-128 is stored as zero, as the Spectrum itself does. Returns 1, with
// five zero bytes, for a value that reaches 2^127 once rounded: the
// exponent byte cannot hold it. Otherwise 0.
int encode_number(double value, bool small, uint8_t *five, MantissaCarry carry = MantissaCarry::NextPower);
