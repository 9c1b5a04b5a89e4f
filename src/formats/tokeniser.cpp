// The BASIC text tokeniser, line by line through its three passes.
// A reading pass drops spaces and finds the REM comment, a keyword pass
// turns keyword texts into tokens scanning backwards, and a writing pass
// adds hidden numbers and DEF FN parameter slots and turns ^XX escapes
// into their bytes, onto the end of the program.
#include "formats/tokeniser.h"

#include <algorithm>
#include <array>
#include <vector>
#include <charconv>
#include <cstring>

#include "formats/basic.h"
#include "formats/byte_reader.h"

namespace {

constexpr uint8_t CR = 0x0D;
constexpr uint8_t LF = 0x0A;
constexpr int NUMBER_MAX = 99;   // characters of one number text
constexpr unsigned MAX_LINE = 9999;

bool is_digit(int c) { return c >= '0' && c <= '9'; }
// Letters in upper case, ASCII only: bytes from 0x80 never become letters.
uint8_t upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; }
bool is_hex(uint8_t c) { return std::strchr("1234567890ABCDEFabcdef", c) && c; }
int hex_value(uint8_t c) { return is_digit(c) ? c - '0' : upper(c) - 'A' + 10; }

// Whether k goes on with a number whose last character is `last`.
bool continues_number(uint8_t k, uint8_t last) { return number_character(k, true, last); }

// The text, read once: every read is counted, the one that meets the end
// too; after it no more are made.
class Text {
public:
    explicit Text(ByteSource &s) : source(s) {}
    int read()
    {
        if (at_end)
            return -1;
        ++reads;
        int c = source.next();
        at_end = c < 0;
        return c;
    }
    uint32_t reads = 0;

private:
    ByteReader source;
    bool at_end = false;
};

// One line on its way through the passes.
struct Line {
    unsigned number = 0;
    std::array<uint8_t, LINE_BUF_SIZE> buf; // tokenised in place
    int len = 0;
    int start = 0; // where the keyword pass starts
};

// Reading pass: the bytes of the line after its number, from `first` (the
// byte that ended the number) to the carriage return, into line.buf
// without the spaces outside strings and comments. Sets the length and the
// position the keyword pass starts from.
Tokenised::Error read_line(Text &text, Line &line, int first)
{
    bool in_quote = false, post_rem = false;
    bool caret = false;     // the last byte kept is a ^ still without its space
    bool rem_space = false; // the next byte is the first after the REM
    int number_len = 0;
    uint8_t *buf = line.buf.data();
    int &len = line.len;
    len = 0;
    line.start = 0;
    // The byte that ended the line number is stored unexamined, unless it
    // is a separator.
    if (first != ' ' && first != ':') {
        buf[len++] = static_cast<uint8_t>(first);
        caret = first == '^';
    }
    for (;;) {
        int c = text.read();
        uint8_t k = (c < 0 || c == LF) ? CR : static_cast<uint8_t>(c);
        if (k == '"')
            in_quote = !in_quote;
        bool code = !in_quote && !post_rem;
        // The one space the listing puts after REM is not the comment's.
        bool after_rem = rem_space;
        rem_space = false;
        if (after_rem && k == ' ')
            continue;
        // A ^ keeps the space after it, wherever it stands: the pair is
        // the ^ alone, which the writing pass must tell from an escape.
        bool pair = caret && k == ' ';
        caret = k == '^';
        if (code && k == ' ' && !pair)
            continue;
        uint8_t last = len ? buf[len - 1] : 0;
        if (number_len && !continues_number(k, last))
            number_len = 0;
        if (code && number_character(k, number_len > 0, last)) {
            ++number_len;
            if (k == 'e')
                k = 'E';
        }
        if (len == LINE_BUF_SIZE)
            return Tokenised::LineTooLong;
        buf[len++] = k;
        if (code && len >= 3 && upper(buf[len - 3]) == 'R' && upper(buf[len - 2]) == 'E' &&
            upper(buf[len - 1]) == 'M') {
            post_rem = true;
            rem_space = true;
        }
        if (k == CR)
            break;
        if (!post_rem)
            line.start = len;
    }
    return in_quote ? Tokenised::OddQuotes : Tokenised::None;
}

// Keyword pass: from the start position back to the line's first byte,
// every keyword text outside strings becomes its token, the rest of the
// line moving up.
void keyword_pass(Line &line, bool case_sensitive)
{
    uint8_t *buf = line.buf.data();
    bool in_quote = false;
    for (int p = line.start; p >= 0; --p) {
        if (buf[p] == '"')
            in_quote = !in_quote;
        if (in_quote)
            continue;
        int16_t t = comp_com(buf, p, case_sensitive);
        if (!t)
            continue;
        // IN is found before BIN; BIN with binary digits after it is BIN.
        if (t == TOKEN_IN && p >= 3 && (case_sensitive ? buf[p - 2] : upper(buf[p - 2])) == 'B' &&
            (buf[p + 1] == '0' || buf[p + 1] == '1'))
            t = TOKEN_BIN;
        int keyword_len = static_cast<int>(std::strlen(commands[t - FIRST_TOKEN]));
        if (t == 0xCE || t == 0xD3 || t == 0xD4 || t == 0xEC || t == 0xED)
            --keyword_len; // matched by the spelling without the space
        int first = p - keyword_len + 1;
        buf[first] = static_cast<uint8_t>(t);
        std::memmove(buf + first + 1, buf + p + 1, static_cast<size_t>(line.len - (p + 1)));
        line.len -= keyword_len - 1;
        p = first;
    }
}

// Writing pass: the line header and the body of the tokenised line at the
// end of `out`, with a hidden number after each number, a slot after each
// DEF FN parameter and escapes turned into their bytes. On a refusal the
// error is set and `out` is left as it was.
void write_pass(const Line &line, Tokenised &out)
{
    std::vector<uint8_t> &body = out.program;
    const size_t head = body.size();
    body.insert(body.end(), {static_cast<uint8_t>(line.number >> 8), static_cast<uint8_t>(line.number), 0, 0});
    const uint8_t *buf = line.buf.data();
    bool in_quote = false, post_rem = false, post_def = false;
    char number[NUMBER_MAX + 1];
    int number_len = 0;
    auto refuse = [&](Tokenised::Error e) {
        out.error = e;
        out.line = line.number;
        body.resize(head);
    };
    for (int i = 0;; ++i) {
        uint8_t k = buf[i];
        uint8_t last = number_len ? static_cast<uint8_t>(number[number_len - 1]) : 0;
        if (number_len && !continues_number(k, last)) {
            number[number_len] = 0;
            uint8_t five[5];
            const bool after_bin = body[body.size() - static_cast<size_t>(number_len) - 1] == TOKEN_BIN;
            NumberError bad = after_bin ? binary_number(number, five) : hidden_number(number, five);
            if (bad != NumberError::None) {
                out.number = number;
                return refuse(bad == NumberError::Bad ? Tokenised::BadNumber : Tokenised::NumberTooBig);
            }
            body.push_back(NUMBER_MARK);
            body.insert(body.end(), five, five + 5);
            number_len = 0;
            last = 0;
        }
        if (k == '"')
            in_quote = !in_quote;
        // A token byte inside a string is a character, not a statement.
        if (!in_quote && k == TOKEN_REM)
            post_rem = true;
        if (!in_quote && k == TOKEN_DEF_FN)
            post_def = true;
        if (!in_quote && !post_rem && number_character(k, number_len > 0, last)) {
            if (number_len == NUMBER_MAX)
                return refuse(Tokenised::NumberTooLong);
            number[number_len++] = static_cast<char>(upper(k));
        }
        if (k == '^' && buf[i + 1] == ' ') {
            body.push_back(k); // the ^ itself; its space goes with it
            ++i;
            continue;
        }
        if (k == '^' && is_hex(buf[i + 1]) && is_hex(buf[i + 2])) {
            body.push_back(static_cast<uint8_t>(hex_value(buf[i + 1]) * 16 + hex_value(buf[i + 2])));
            i += 2;
            continue;
        }
        if (post_def && (k == ',' || (k == ')' && (i == 0 || buf[i - 1] != '('))))
            body.insert(body.end(), {NUMBER_MARK, 0, 0, 0, 0, 0});
        if (k == ')')
            post_def = false;
        body.push_back(k);
        if (k == CR)
            break;
    }
    size_t n = body.size() - head - 4;
    body[head + 2] = static_cast<uint8_t>(n);
    body[head + 3] = static_cast<uint8_t>(n >> 8);
}

} // namespace

int16_t comp_com(const uint8_t *text, int k, bool case_sensitive)
{
    // Statements and the spellings without a space first, so that FOR wins
    // over OR and LPRINT over PRINT; a function keyword never starts at the
    // first position of the line. Only the entries whose spelling ends in
    // the byte at `k` can match; they are kept by that byte, in that order.
    static const std::array<int, COMMAND_ENTRIES> lengths = [] {
        std::array<int, COMMAND_ENTRIES> l{};
        for (int i = 0; i < COMMAND_ENTRIES; ++i)
            l[i] = static_cast<int>(std::strlen(commands[i]));
        return l;
    }();
    static const std::array<std::vector<uint8_t>, 256> by_last = [] {
        std::array<std::vector<uint8_t>, 256> t;
        auto add = [&t](int i) { t[static_cast<uint8_t>(commands[i][lengths[i] - 1])].push_back(static_cast<uint8_t>(i)); };
        for (int i = FUNCTION_ENTRIES; i < COMMAND_ENTRIES; ++i)
            add(i);
        for (int i = 0; i < FUNCTION_ENTRIES; ++i)
            add(i);
        return t;
    }();
    auto matches = [&](int i, int shortest_k) {
        int len = lengths[i];
        if (k < shortest_k + len)
            return false;
        for (int j = 1; j < len; ++j) {
            uint8_t c = text[k - j];
            if (!case_sensitive)
                c = upper(c);
            if (c != static_cast<uint8_t>(commands[i][len - 1 - j]))
                return false;
        }
        return true;
    };
    const uint8_t last = case_sensitive ? text[k] : upper(text[k]);
    for (uint8_t i : by_last[last])
        if (matches(i, i >= FUNCTION_ENTRIES ? -1 : 0))
            return token_of_entry(i);
    return 0;
}

NumberError hidden_number(const char *text, uint8_t *five)
{
    size_t len = std::strlen(text);
    double value = 0;
    auto read = std::from_chars(text, text + len, value, std::chars_format::general);
    if (read.ec == std::errc::invalid_argument)
        return NumberError::Bad;
    if (read.ec == std::errc::result_out_of_range) {
        // In at most 99 characters only the exponent can go out of range:
        // a negative one makes the value vanish, a positive one too big.
        const char *e = std::find(text, read.ptr, 'E');
        if (e + 1 < read.ptr && e[1] == '-')
            value = 0;
        else
            return NumberError::TooBig;
    }
    bool small = value == 0;
    if (!small && is_digit(text[0]) && text[len - 1] != '.' && text[len - 1] != 'E') {
        // The integer literal at the start of the text: octal after a 0.
        unsigned whole = 0;
        if (text[0] == '0') {
            for (const char *p = text + 1; *p >= '0' && *p <= '7'; ++p)
                whole = (whole * 8 + static_cast<unsigned>(*p - '0')) & 0xFFFF;
        } else {
            for (const char *p = text; is_digit(*p); ++p)
                whole = (whole * 10 + static_cast<unsigned>(*p - '0')) & 0xFFFF;
        }
        small = whole == value;
    }
    return encode_number(value, small, five) ? NumberError::TooBig : NumberError::None;
}

NumberError binary_number(const char *text, uint8_t *five)
{
    if (text[std::strspn(text, "01")] != 0)
        return hidden_number(text, five);
    double value = 0;
    for (const char *p = text; *p; ++p)
        value = value * 2 + (*p - '0');
    return encode_number(value, value <= 65535, five) ? NumberError::TooBig : NumberError::None;
}

Tokenised tokenise(ByteSource &source, bool case_sensitive, size_t limit)
{
    Tokenised out;
    Text text(source);
    Line line;
    for (;;) {
        int c;
        do {
            c = text.read();
        } while (c >= 0 && !is_digit(c));
        if (c < 0)
            break;
        unsigned number = 0;
        while (is_digit(c)) {
            if (number <= MAX_LINE) // above it, the digits no longer matter
                number = number * 10 + static_cast<unsigned>(c - '0');
            c = text.read();
        }
        if (c < 0)
            break; // a last number alone is dropped
        if (number > MAX_LINE) {
            out.error = Tokenised::LineNumber;
            break;
        }
        if (c == CR || c == LF)
            continue;
        line.number = number;
        if (Tokenised::Error e = read_line(text, line, c)) {
            out.error = e;
            out.line = number;
            break;
        }
        keyword_pass(line, case_sensitive);
        write_pass(line, out);
        if (out.error)
            break;
        out.lines.push_back({out.program.size(), text.reads});
        if (out.program.size() > limit) {
            out.cut = true;
            break;
        }
    }
    out.reads = text.reads;
    return out;
}
