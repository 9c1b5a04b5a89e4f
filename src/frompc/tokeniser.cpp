// The BASIC text tokeniser: each text line goes through a reading pass
// (spaces dropped, the REM comment found), a keyword pass (keyword texts
// become tokens, scanning backwards) and a writing pass (hidden numbers,
// DEF FN parameter slots, ^XX escapes), then onto the file's data stream.
#include "frompc/tokeniser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <new>

#include "frompc/basic_format.h"
#include "console/console.h"
#include "menus/prompts.h"

namespace {

constexpr uint8_t CR = 0x0D;
constexpr uint8_t LF = 0x0A;
constexpr int NUMBER_MAX = 99; // characters of one number text

bool is_digit(int c) { return c >= '0' && c <= '9'; }
// Letters in upper case, ASCII only: bytes from 0x80 never become letters.
uint8_t upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; }
bool is_hex(uint8_t c) { return std::strchr("1234567890ABCDEFabcdef", c) && c; }
int hex_value(uint8_t c) { return is_digit(c) ? c - '0' : upper(c) - 'A' + 10; }

// Whether k goes on with a number whose last character is `last`.
bool continues_number(uint8_t k, uint8_t last) { return number_character(k, true, last); }

// Refuses the file after its message: a key, and the result 0.
int refused()
{
    getch();
    return 0;
}

// Reading pass: the bytes of the line after its number, from `first` (the
// byte that ended the number) to the carriage return, into buffers.line
// without the spaces outside strings and comments. Sets `len` and the
// position the keyword pass starts from. 1 when the line is ready, 0 when
// the file is refused.
int read_line(import_file &f, uint8_t *buf, int first, int line, int &len, int &start)
{
    bool in_quote = false, post_rem = false;
    int number_len = 0;
    len = 0;
    start = 0;
    // The byte that ended the line number is stored unexamined, unless it
    // is a separator.
    if (first != ' ' && first != ':')
        buf[len++] = static_cast<uint8_t>(first);
    for (;;) {
        int c = read_source(f);
        uint8_t k = (c < 0 || c == LF) ? CR : static_cast<uint8_t>(c);
        if (k == '"')
            in_quote = !in_quote;
        bool code = !in_quote && !post_rem;
        if (code && k == ' ')
            continue;
        uint8_t last = len ? buf[len - 1] : 0;
        if (number_len && !continues_number(k, last))
            number_len = 0;
        if (code && number_character(k, number_len > 0, last)) {
            ++number_len;
            if (k == 'e')
                k = 'E';
        }
        if (len == LINE_BUF_SIZE) {
            cprintf("\nLine %i does not fit into the 1024-byte line buffer.\nPress any key.", line);
            return refused();
        }
        buf[len++] = k;
        if (code && len >= 3 && upper(buf[len - 3]) == 'R' && upper(buf[len - 2]) == 'E' &&
            upper(buf[len - 1]) == 'M')
            post_rem = true;
        if (k == CR)
            break;
        if (!post_rem)
            start = len;
    }
    if (in_quote) {
        cprintf("\nThere must be an even number of quotes in line %i.\nPress any key.", line);
        return refused();
    }
    return 1;
}

// Keyword pass: from `start` back to the line's first byte, every keyword
// text outside strings becomes its token, the rest of the line moving up.
void keyword_pass(uint8_t *buf, int &len, int start, bool case_sensitive)
{
    bool in_quote = false;
    for (int p = start; p >= 0; --p) {
        if (buf[p] == '"')
            in_quote = !in_quote;
        if (in_quote)
            continue;
        int16_t t = comp_com(buf, p, case_sensitive);
        if (!t)
            continue;
        int keyword_len = static_cast<int>(std::strlen(commands[t - FIRST_TOKEN]));
        if (t == 0xCE || t == 0xD3 || t == 0xD4 || t == 0xEC || t == 0xED)
            --keyword_len; // matched by the spelling without the space
        int first = p - keyword_len + 1;
        buf[first] = static_cast<uint8_t>(t);
        std::memmove(buf + first + 1, buf + p + 1, static_cast<size_t>(len - (p + 1)));
        len -= keyword_len - 1;
        p = first;
    }
}

// Writing pass: the body of the tokenised line, with a hidden number after
// each number, a slot after each DEF FN parameter and escapes turned into
// their bytes. 1 with `n` body bytes, or 0 when the file is refused.
int write_pass(const uint8_t *buf, uint8_t *body, int &n, int line)
{
    bool in_quote = false, post_rem = false, post_def = false;
    char number[NUMBER_MAX + 1];
    int number_len = 0;
    n = 0;
    for (int i = 0;; ++i) {
        uint8_t k = buf[i];
        uint8_t last = number_len ? static_cast<uint8_t>(number[number_len - 1]) : 0;
        if (number_len && !continues_number(k, last)) {
            number[number_len] = 0;
            body[n] = NUMBER_MARK;
            int bad = hidden_number(number, body + n + 1);
            if (bad == NUMBER_BAD) {
                cprintf("\nBad number :%s in BASIC program at line %i.\nPress any key.", number, line);
                return refused();
            }
            if (bad == NUMBER_TOO_BIG) {
                cprintf("\nNumber too big :%s in BASIC program at line %i.\nPress any key.", number, line);
                return refused();
            }
            n += 6;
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
            if (number_len == NUMBER_MAX) {
                cprintf("\nNumber too long in BASIC program at line %i.\nPress any key.", line);
                return refused();
            }
            number[number_len++] = static_cast<char>(upper(k));
        }
        if (k == '^' && is_hex(buf[i + 1]) && is_hex(buf[i + 2])) {
            body[n++] = static_cast<uint8_t>(hex_value(buf[i + 1]) * 16 + hex_value(buf[i + 2]));
            i += 2;
            continue;
        }
        if (post_def && (k == ',' || (k == ')' && (i == 0 || buf[i - 1] != '(')))) {
            std::memset(body + n, 0, 6);
            body[n] = NUMBER_MARK;
            n += 6;
        }
        if (k == ')')
            post_def = false;
        body[n++] = k;
        if (k == CR)
            return 1;
    }
}

// The line header and body on the data stream. 0, or 1 when a write failed.
int write_line(import_file &f, int line, const uint8_t *body, int n)
{
    const uint8_t head[4] = {static_cast<uint8_t>(line >> 8), static_cast<uint8_t>(line),
                             static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)};
    for (uint8_t b : head)
        if (f.out->byte_to_spec(b))
            return 1;
    for (int i = 0; i < n; ++i)
        if (f.out->byte_to_spec(body[i]))
            return 1;
    f.file_length += static_cast<uint32_t>(n) + 4;
    return 0;
}

} // namespace

int read_source(import_file &f)
{
    if (f.at_end)
        return -1;
    --f.counter;
    int c = std::getc(f.source);
    if (c == EOF)
        f.at_end = true;
    return c == EOF ? -1 : c;
}

int16_t comp_com(const uint8_t *text, int k, bool case_sensitive)
{
    // Statements and the spellings without a space first, so that FOR wins
    // over OR and LPRINT over PRINT; a function keyword never starts at the
    // first position of the line.
    static const std::array<int, COMMAND_ENTRIES> lengths = [] {
        std::array<int, COMMAND_ENTRIES> l{};
        for (int i = 0; i < COMMAND_ENTRIES; ++i)
            l[i] = static_cast<int>(std::strlen(commands[i]));
        return l;
    }();
    auto matches = [&](int i, int shortest_k) {
        int len = lengths[i];
        if (k < shortest_k + len)
            return false;
        for (int j = 0; j < len; ++j) {
            uint8_t c = text[k - j];
            if (!case_sensitive)
                c = upper(c);
            if (c != static_cast<uint8_t>(commands[i][len - 1 - j]))
                return false;
        }
        return true;
    };
    for (int i = FUNCTION_ENTRIES; i < COMMAND_ENTRIES; ++i)
        if (matches(i, -1))
            return token_of_entry(i);
    for (int i = 0; i < FUNCTION_ENTRIES; ++i)
        if (matches(i, 0))
            return token_of_entry(i);
    return 0;
}

int hidden_number(const char *text, uint8_t *five)
{
    size_t len = std::strlen(text);
    double value = 0;
    auto read = std::from_chars(text, text + len, value, std::chars_format::general);
    if (read.ec == std::errc::invalid_argument)
        return NUMBER_BAD;
    if (read.ec == std::errc::result_out_of_range) {
        // In at most 99 characters only the exponent can go out of range:
        // a negative one makes the value vanish, a positive one too big.
        const char *e = std::find(text, read.ptr, 'E');
        if (e + 1 < read.ptr && e[1] == '-')
            value = 0;
        else
            return NUMBER_TOO_BIG;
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
    return encode_number(value, small, five) ? NUMBER_TOO_BIG : 0;
}

int basic_prepare(import_file &f, bool &case_sensitive, uint16_t &start, std::unique_ptr<basic_buffers> &buffers)
{
    cputs("\nCase sensitive for BASIC commands (Y/N)?\n");
    case_sensitive = menu_key("YN") == 'Y';
    ++f.counter;
    start = BASIC_START;
    buffers.reset(new (std::nothrow) basic_buffers);
    if (!buffers) {
        cputs("Not enough memory. For a Basic program, this routine needs at least 1K.\nPress any key.");
        getch();
        return -1;
    }
    return 0;
}

int basic_convert(import_file &f, std::unique_ptr<basic_buffers> buffers, bool case_sensitive)
{
    for (;;) {
        int c;
        do {
            c = read_source(f);
            if (c < 0)
                return BASIC_CONVERTED;
        } while (!is_digit(c));
        int line = 0;
        while (is_digit(c)) {
            if (line <= 9999) // above it, the digits no longer matter
                line = line * 10 + (c - '0');
            c = read_source(f);
        }
        if (c < 0)
            return BASIC_CONVERTED; // a last number alone is dropped
        if (line > 9999) {
            cputs("\nLine numbers cannot be greater than 9999.\nPress any key.");
            return refused();
        }
        if (c == CR || c == LF)
            continue;
        int len, start, n;
        if (!read_line(f, buffers->line, c, line, len, start))
            return 0;
        keyword_pass(buffers->line, len, start, case_sensitive);
        if (!write_pass(buffers->line, buffers->body, n, line))
            return 0;
        if (write_line(f, line, buffers->body, n))
            return -1;
    }
}
