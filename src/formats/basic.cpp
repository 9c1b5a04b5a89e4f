// The hidden numbers in both directions.
#include "formats/basic.h"

#include <cmath>
#include <cstring>

double decode_number(const uint8_t *five)
{
    // A zero exponent byte marks the small form, low byte first, with 0xFF in the second byte for
    // a negative number: 00 FF FF FF 00 gives -(65536 - 65535) = -1.
    if (five[0] == 0) {
        unsigned magnitude = five[2] | five[3] << 8;
        return five[1] == 0xFF ? -static_cast<double>(65536 - magnitude) : magnitude;
    }
    // The sign takes the place of the mantissa's leading 1, so that bit is set again here: 81 00
    // 00 00 00 gives 0.5 * 2^1 = 1.
    double mantissa = ((five[1] | 0x80) + five[2] / 256.0 + five[3] / 65536.0 + five[4] / 16777216.0) / 256.0;
    double value = std::ldexp(mantissa, five[0] - 128);
    return (five[1] & 0x80) ? -value : value;
}

int encode_number(double value, bool small, uint8_t *five, MantissaCarry carry)
{
    std::memset(five, 0, 5);
    if (small) {
        unsigned whole = static_cast<unsigned>(value);
        five[2] = static_cast<uint8_t>(whole);
        five[3] = static_cast<uint8_t>(whole >> 8);
        return 0;
    }
    if (!(value < std::ldexp(1.0, 127))) // also infinity and NaN
        return 1;
    int e;
    double mantissa = std::frexp(value, &e); // value = mantissa * 2^e, mantissa in [0.5, 1)
    if (value <= 0 || e + 128 < 1)
        return 0;
    uint8_t bits[4];
    // Each pass takes the next eight bits; the fraction left over decides the rounding.
    for (uint8_t &b : bits) {
        mantissa *= 256;
        b = static_cast<uint8_t>(mantissa);
        mantissa -= b;
    }
    if (mantissa >= 0.5 && !(carry == MantissaCarry::AllOnes && bits[0] == 0xFF && bits[1] == 0xFF &&
                              bits[2] == 0xFF && bits[3] == 0xFF)) {
        int i = 3;
        // A byte that wraps to 0 carries into the one before it.
        while (i >= 0 && ++bits[i] == 0)
            --i;
        if (i < 0) { // 0.FFFFFFFF rounded up is 1.0: the next power of two
            bits[0] = 0x80;
            ++e;
        }
    }
    // Only the carry above can bring e to 128; five is still all zeros here.
    if (e + 128 > 255)
        return 1;
    five[0] = static_cast<uint8_t>(e + 128);
    five[1] = bits[0] & 0x7F; // the top bit, always 1, carries the sign: positive
    five[2] = bits[1];
    five[3] = bits[2];
    five[4] = bits[3];
    return 0;
}
