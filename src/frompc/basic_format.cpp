// The keyword table and the decoding of hidden numbers.
#include "frompc/basic_format.h"

#include <cmath>

// Maps keyword texts to tokens and five stored number bytes to a double. Table order is the token
// numbering: an entry below KEYWORDS stands at its token minus FIRST_TOKEN, and the spellings
// without a space follow.
const char *const commands[COMMAND_ENTRIES] = {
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

uint8_t token_of_entry(int entry)
{
    // Parallel to the table's last five entries, so DEFFN gives the token of DEF FN; change both
    // together.
    static const uint8_t alternative_tokens[] = {0xCE, 0xD3, 0xD4, 0xEC, 0xED};
    if (entry < KEYWORDS)
        return static_cast<uint8_t>(FIRST_TOKEN + entry);
    return alternative_tokens[entry - KEYWORDS];
}

double decode_number(const uint8_t *five)
{
    // A zero first byte marks an integer: 00 FF FE FF 00 has magnitude 65534 and gives -2.
    if (five[0] == 0) {
        unsigned magnitude = five[2] | five[3] << 8;
        return five[1] == 0xFF ? -static_cast<double>(65536 - magnitude) : magnitude;
    }
    // The sign replaces the mantissa's top bit, so that bit is put back: 81 00 00 00 00 gives 0.5
    // * 2 = 1.
    double mantissa = ((five[1] | 0x80) + five[2] / 256.0 + five[3] / 65536.0 + five[4] / 16777216.0) / 256.0;
    double value = std::ldexp(mantissa, five[0] - 128);
    return (five[1] & 0x80) ? -value : value;
}
