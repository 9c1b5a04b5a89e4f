// BASIC programs as text listings: keywords spelled out, hidden numbers shown.
#include "formats/listing.h"

#include <cstdio>
#include <cstring>

#include "formats/basic.h"
#include "formats/byte_reader.h"
#include "formats/tokeniser.h"

namespace {

constexpr unsigned MAX_LINE_NUMBER = 9999;
constexpr uint8_t PROGRAM_END = 0x80; // the byte that ends a variables area
constexpr uint8_t POUND = 0x60;       // the pound sign in the Spectrum's set
constexpr uint8_t PC_POUND = 0xA3;    // and in the PC's
constexpr size_t NUMBER_BUF = 200;    // number characters held back at most, less one

// The text side: a failed write is remembered and later writes are
// dropped, so that the listing checks for it where a whole step is done.
class Text {
public:
    explicit Text(ByteSink &s) : sink(s) {}
    void put(uint8_t c) { failed = failed || !sink.put(&c, 1); }
    void chars(const char *p, size_t n) { failed = failed || !sink.put(reinterpret_cast<const uint8_t *>(p), n); }
    void str(const char *s) { chars(s, std::strlen(s)); }
    template <typename... Args> void format(const char *fmt, Args... args)
    {
        char b[64];
        int n = std::snprintf(b, sizeof b, fmt, args...);
        chars(b, static_cast<size_t>(n));
    }
    bool failed = false;

private:
    ByteSink &sink;
};

// Whether c goes on with the number text collected so far.
bool continues_number(int c, const char *number_buf, size_t num_len)
{
    return number_character(c, num_len != 0, num_len ? number_buf[num_len - 1] : 0);
}

// Whether the import turns `text` into the hidden number `five`.
bool reads_back(const char *text, const uint8_t *five)
{
    uint8_t again[5];
    return hidden_number(text, again) == NumberError::None && std::memcmp(again, five, 5) == 0;
}

// A floating hidden number as text: six decimals when they give back its
// five bytes, otherwise the shortest text that does (a point at the end
// keeps a whole value in the floating form). A value none gives back,
// as a negative one, keeps the six decimals.
void write_floating(Text &out, const uint8_t *five)
{
    const double value = decode_number(five);
    char b[64];
    std::snprintf(b, sizeof b, "%lf", value);
    if (value > 0 && !reads_back(b, five)) {
        for (int digits = 1; digits <= 17; ++digits) {
            int n = std::snprintf(b, sizeof b - 1, "%.*G", digits, value);
            if (reads_back(b, five))
                break;
            if (!std::strpbrk(b, ".E")) {
                b[n] = '.';
                b[n + 1] = 0;
                if (reads_back(b, five))
                    break;
            }
        }
    }
    out.str(b);
}

// A hidden number as the listing shows it: small integers with their
// sign byte's top bit as the sign, the floating form as above.
void write_number(Text &out, const uint8_t *five)
{
    if (five[0] != 0)
        write_floating(out, five);
    else if (five[1] & 0x80)
        out.format("-%u", static_cast<unsigned>(static_cast<uint16_t>((256 - five[2]) + (255 - five[3]) * 256)));
    else
        out.format("%u", static_cast<unsigned>(five[2] + five[3] * 256));
}

// The value of a hidden number after BIN in binary digits, when it is a
// whole number of 32 bits at most; otherwise as any other number.
void write_binary(Text &out, const uint8_t *five)
{
    const double value = decode_number(five);
    if (value < 0 || value > 4294967295.0 || value != static_cast<double>(static_cast<uint32_t>(value)))
        return write_number(out, five);
    uint32_t v = static_cast<uint32_t>(value);
    char b[33];
    int n = 0;
    do
        b[n++] = static_cast<char>('0' + (v & 1));
    while (v >>= 1);
    while (n > 0)
        out.put(static_cast<uint8_t>(b[--n]));
}

} // namespace

ListingResult list_basic(ByteSource &program, uint32_t length, ByteSink &sink)
{
    ByteReader in(program);
    const ListingResult source_failed{ListingResult::Source};
    const ListingResult sink_failed{ListingResult::Sink};
    Text out(sink);
    char number_buf[NUMBER_BUF];
    while (in.taken() < length) {
        int high = in.next();
        if (high < 0)
            return source_failed;
        int low = in.next();
        if (low < 0)
            return source_failed;
        unsigned line_number = static_cast<unsigned>(high * 256 + low);
        if (line_number > MAX_LINE_NUMBER)
            return {ListingResult::LineNumber, line_number};
        out.format("%u ", line_number);
        int lastchar = ' ';

        low = in.next();
        if (low < 0)
            return source_failed;
        high = in.next();
        if (high < 0)
            return source_failed;
        unsigned line_len = static_cast<unsigned>(low + high * 256);
        bool in_quotes = false, post_rem = false, post_def = false;
        bool bin = false; // the digits being read follow the BIN token
        size_t num_len = 0;

        int c = -1;
        for (unsigned p = 0; p < line_len; ++p) {
            c = in.next();
            if (c < 0)
                return source_failed;
            const bool after_bin = bin;
            bin = false;
            // A number's text is written unless its hidden value follows.
            if (num_len != 0 && c != NUMBER_MARK && !continues_number(c, number_buf, num_len)) {
                out.chars(number_buf, num_len);
                num_len = 0;
            }
            if (c == '"')
                in_quotes = !in_quotes;
            if (c == ')')
                post_def = false;
            if (c == TOKEN_DEF_FN)
                post_def = true;

            if (c < 0x20 || (c >= 0x80 && c < FIRST_TOKEN)) {
                if (c == BASIC_ENTER) {
                    // Bytes after an early ENTER are kept as escapes.
                    for (; p + 1 < line_len; ++p) {
                        int rest = in.next();
                        if (rest < 0)
                            return source_failed;
                        out.format("^%02X", rest);
                    }
                    out.put('\n');
                } else if (c == NUMBER_MARK) {
                    uint8_t five[5];
                    for (uint8_t &b : five) {
                        int v = in.next();
                        if (v < 0)
                            return source_failed;
                        b = static_cast<uint8_t>(v);
                    }
                    p += 5;
                    num_len = 0;
                    if (!post_def)
                        (after_bin ? write_binary : write_number)(out, five);
                } else if (c >= 0x10 && c <= 0x17) {
                    // A control code and its parameters, one for INK to
                    // OVER and TAB, two for AT; the line's closing ENTER
                    // is never a parameter, so that the line ends.
                    int params[2];
                    const int wanted = c == 0x16 ? 2 : 1;
                    int taken = 0;
                    bool ends = false;
                    for (; taken < wanted; ++taken) {
                        int d = in.next();
                        if (d < 0)
                            return source_failed;
                        p += 1;
                        if (d == BASIC_ENTER && p + 1 == line_len) {
                            ends = true;
                            break;
                        }
                        params[taken] = d;
                    }
                    out.format("^%02X", c);
                    for (int i = 0; i < taken; ++i)
                        out.format("^%02X", params[i]);
                    if (ends) {
                        out.put('\n');
                        c = BASIC_ENTER;
                    }
                } else {
                    out.format("^%02X", c);
                }
            } else if (!in_quotes && !post_rem && continues_number(c, number_buf, num_len)) {
                // A run of number characters longer than the buffer is
                // written out in pieces.
                if (num_len == NUMBER_BUF - 1) {
                    out.chars(number_buf, num_len);
                    num_len = 0;
                }
                number_buf[num_len++] = static_cast<char>(c);
                bin = after_bin;
                lastchar = c;
                continue;
            } else if (c < 0x80) {
                out.put(c == POUND ? PC_POUND : static_cast<uint8_t>(c));
                if (c == '^')
                    out.put(' '); // so that the text never reads as an escape
            } else {
                if (c == TOKEN_REM)
                    post_rem = true;
                bin = c == TOKEN_BIN;
                if (lastchar != ' ' && !in_quotes)
                    out.put(' ');
                out.str(commands[c - FIRST_TOKEN]);
                if (!in_quotes)
                    out.put(' ');
                c = ' ';
            }
            lastchar = c;
            if (c == BASIC_ENTER)
                break;
            if (out.failed)
                return sink_failed;
        }
        if (out.failed)
            return sink_failed;
        // A line that ends on the end-of-variables byte ends the program.
        if (c == PROGRAM_END)
            break;
    }
    return {};
}
