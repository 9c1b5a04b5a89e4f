// BASIC text in zmakebas's input language: the reader that tokenises it
// and the lister that writes a program so that it reads back byte for byte.
#include "formats/basic_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "formats/basic.h"
#include "formats/byte_reader.h"

namespace {

constexpr unsigned MAX_LINE_NUMBER = 9999;
constexpr size_t MAX_LINE_BYTES = 65535;
constexpr uint8_t TOKEN_VAL_STRING = 0xAE;
constexpr uint8_t TOKEN_RANDOMIZE = 0xF9;
constexpr uint8_t FIRST_STATEMENT = 0xCE; // DEF FN: the statements start here
constexpr uint8_t COPYRIGHT = 0x7F;
constexpr uint8_t FIRST_BLOCK = 0x80; // block graphics 0x80-0x8F
constexpr uint8_t FIRST_UDG = 0x90;   // UDGs A-U, 0x90-0xA4
constexpr uint8_t UDG_COUNT = 21;
constexpr uint8_t POUND = 0x60; // the Spectrum's pound sign, the PC's backquote
constexpr const char *AUTORUN = "#autorun";

constexpr bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }
constexpr bool is_hex(int c) { return is_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
constexpr int upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
constexpr bool is_blank(int c) { return c == ' ' || c == '\t'; }

// The characters a block graphic is drawn with, and the bits of the
// quarters each stands for in the left column (the right column's are
// half of them).
int block_bits(int c)
{
    switch (c) {
    case ' ': return 0;
    case '\'': return 2;
    case '.': return 8;
    case ':': return 10;
    default: return -1;
    }
}
constexpr const char BLOCK_CHARS[] = " '.:"; // by the left column's bits / 2, top then bottom

// --- Numbers -----------------------------------------------------------

// The end of the decimal number text that starts at t[i] (a digit, or a
// point before a digit): digits, a point and digits, then an exponent
// when digits follow its E and sign.
size_t decimal_end(std::string_view t, size_t i)
{
    size_t j = i;
    while (j < t.size() && is_digit(t[j]))
        ++j;
    if (j < t.size() && t[j] == '.')
        for (++j; j < t.size() && is_digit(t[j]);)
            ++j;
    if (j < t.size() && upper(t[j]) == 'E') {
        size_t k = j + 1;
        if (k < t.size() && (t[k] == '+' || t[k] == '-'))
            ++k;
        if (k < t.size() && is_digit(t[k])) {
            while (k < t.size() && is_digit(t[k]))
                ++k;
            j = k;
        }
    }
    return j;
}

// The end of the number text after BIN that starts at t[i] (a digit):
// binary digits, or 0x and hexadecimal ones; i itself when the digit is
// neither.
size_t binary_end(std::string_view t, size_t i)
{
    size_t j = i;
    if (t[i] == '0' && i + 1 < t.size() && upper(t[i + 1]) == 'X') {
        for (j = i + 2; j < t.size() && is_hex(t[j]);)
            ++j;
        return j;
    }
    while (j < t.size() && (t[j] == '0' || t[j] == '1'))
        ++j;
    return j;
}

// A number text's value, and whether the Spectrum's editor and zmakebas
// store it in the small-integer form.
struct NumberText {
    double value = 0;
    bool too_big = false;
    bool editor_small = false, zmakebas_small = false;
};

// The editor builds a number digit by digit on its calculator: the
// integer part in whole numbers, each digit after the point as a
// division, an exponent as multiplications or divisions by ten. Its
// result keeps the small form while no division with a result other than
// zero was made and no step passed 65535.
bool editor_keeps_small(std::string_view num)
{
    unsigned long whole = 0;
    size_t i = 0;
    for (; i < num.size() && is_digit(num[i]); ++i)
        if ((whole = whole * 10 + static_cast<unsigned>(num[i] - '0')) > 65535)
            return false;
    if (i < num.size() && num[i] == '.')
        for (++i; i < num.size() && is_digit(num[i]); ++i)
            if (num[i] != '0')
                return false;
    if (i == num.size() || whole == 0)
        return true;
    ++i; // the E
    const bool negative = num[i] == '-';
    if (num[i] == '+' || num[i] == '-')
        ++i;
    for (; i < num.size(); ++i) {
        if (num[i] == '0')
            continue;
        if (negative)
            return false;
        break;
    }
    unsigned long power = 0;
    for (; i < num.size(); ++i)
        if ((power = power * 10 + static_cast<unsigned>(num[i] - '0')) > 5)
            return false;
    for (; power > 0; --power)
        if ((whole *= 10) > 65535)
            return false;
    return true;
}

NumberText decimal_number(std::string_view num)
{
    NumberText n;
    auto read = std::from_chars(num.data(), num.data() + num.size(), n.value, std::chars_format::general);
    if (read.ec == std::errc::result_out_of_range) {
        // Only the exponent takes a value out of range: a negative one
        // makes it vanish.
        const size_t e = num.find_first_of("Ee");
        n.value = 0;
        n.too_big = !(e != std::string_view::npos && e + 1 < num.size() && num[e + 1] == '-');
    }
    n.editor_small = n.value == 0 || editor_keeps_small(num);
    n.zmakebas_small = n.value == std::floor(n.value) && n.value <= 65535;
    return n;
}

NumberText binary_number(std::string_view num)
{
    NumberText n;
    const bool hex = num.size() >= 2 && upper(num[1]) == 'X';
    for (size_t i = hex ? 2 : 0; i < num.size(); ++i)
        n.value = n.value * (hex ? 16 : 2) + (is_digit(num[i]) ? num[i] - '0' : upper(num[i]) - 'A' + 10);
    n.editor_small = n.zmakebas_small = n.value <= 65535;
    return n;
}

// The hidden number of a number text in the editor's form or zmakebas's;
// false when it has none.
bool hidden_of(const NumberText &n, bool editor, uint8_t *five)
{
    if (n.too_big)
        return false;
    const bool small = editor ? n.editor_small : n.zmakebas_small;
    return encode_number(n.value, small, five, MantissaCarry::AllOnes) == 0;
}

// --- Reading -----------------------------------------------------------

// A keyword as the text may spell it; a space in it may be left out.
struct Spelling {
    const char *text;
    uint8_t token;
};

// The keyword spelled at t[i], the longest one where several are; length
// 0 when none. A keyword that starts with a letter must not be followed
// by one.
struct Match {
    size_t length = 0;
    uint8_t token = 0;
};

size_t spelt_length(std::string_view t, size_t i, const char *k)
{
    size_t j = i;
    for (const char *p = k; *p; ++p) {
        if (*p == ' ') {
            if (j < t.size() && t[j] == ' ')
                ++j;
            continue;
        }
        if (j == t.size() || upper(static_cast<unsigned char>(t[j])) != *p)
            return 0;
        ++j;
    }
    if (is_letter(k[0]) && j < t.size() && is_letter(t[j]))
        return 0;
    return j - i;
}

Match keyword_at(std::string_view t, size_t i)
{
    Match m;
    auto consider = [&](const char *k, uint8_t token) {
        const size_t n = spelt_length(t, i, k);
        if (n > m.length)
            m = {n, token};
    };
    for (int e = 0; e < KEYWORDS; ++e)
        consider(commands[e], static_cast<uint8_t>(FIRST_TOKEN + e));
    consider("RANDOMISE", TOKEN_RANDOMIZE);
    return m;
}

// The escape at t[i], a backslash: the byte it stands for (-1: none, at
// the end of the line) and where it ends; `error` set when it cannot be
// read.
struct Escape {
    int byte = -1;
    size_t end = 0;
    const char *error = nullptr;
};

Escape escape_at(std::string_view t, size_t i)
{
    if (i + 1 == t.size())
        return {-1, i + 1};
    const int c = static_cast<unsigned char>(t[i + 1]);
    const int letter = upper(c) - 'A';
    if (is_letter(c) && letter < UDG_COUNT)
        return {FIRST_UDG + letter, i + 2};
    if (c == '*')
        return {COPYRIGHT, i + 2};
    if (c == '{') {
        const size_t close = t.find('}', i + 2);
        if (close == std::string_view::npos)
            return {-1, t.size(), "a \\{ without its }"};
        const std::string inside(t.substr(i + 2, close - i - 2));
        const long v = std::strtol(inside.c_str(), nullptr, 0);
        if (v < 0 || v > 255)
            return {-1, close + 1, "a code that is not 0 to 255"};
        return {static_cast<int>(v), close + 1};
    }
    if (block_bits(c) >= 0) {
        const int right = i + 2 < t.size() ? block_bits(t[i + 2]) : -1;
        if (right < 0)
            return {-1, i + 2, "a block graphic wants two of the characters space . ' :"};
        return {FIRST_BLOCK + block_bits(c) + right / 2, i + 3};
    }
    return {c, i + 2};
}

// Tokenises the body of one line (after its line number, without the line
// end) onto `out`, without the closing ENTER.
BasicText::Error tokenise_body(std::string_view t, std::vector<uint8_t> &out, std::string &detail)
{
    bool in_string = false, in_rem = false;
    bool post_def = false;  // in the parameters of a DEF FN
    bool after_bin = false; // the BIN keyword came last, spaces aside
    bool in_name = false;   // the last character belongs to a name
    int prev = ' ';         // the last character of the text, 0 after a keyword
    auto put = [&](uint8_t b) {
        out.push_back(b);
        if (b == ')')
            post_def = false;
    };
    auto put_number = [&](const uint8_t *five) {
        out.push_back(NUMBER_MARK);
        out.insert(out.end(), five, five + 5);
    };
    size_t i = 0;
    while (i < t.size()) {
        const uint8_t c = static_cast<uint8_t>(t[i]);
        // A pound or copyright sign in UTF-8 is the Spectrum's.
        if (c == 0xC2 && i + 1 < t.size() && (t[i + 1] == '\xA3' || t[i + 1] == '\xA9')) {
            put(t[i + 1] == '\xA3' ? POUND : COPYRIGHT);
            i += 2;
            prev = 0;
            in_name = after_bin = false;
            continue;
        }
        if (c == '\\') {
            const Escape e = escape_at(t, i);
            if (e.error) {
                detail = std::string(t.substr(i, e.end - i));
                return BasicText::BadEscape;
            }
            if (e.byte >= 0)
                put(static_cast<uint8_t>(e.byte));
            // An escaped quote still opens or closes a string, as in zmakebas.
            if (!in_rem && e.byte == '"' && e.end == i + 2)
                in_string = !in_string;
            prev = static_cast<unsigned char>(t[e.end - 1]);
            in_name = after_bin = false;
            i = e.end;
            continue;
        }
        if (in_rem || in_string) {
            put(c);
            in_string = in_string && c != '"';
            ++i;
            continue;
        }
        if (c == '"') {
            put(c);
            in_string = true;
            prev = c;
            in_name = after_bin = false;
            ++i;
            continue;
        }
        if (is_blank(c)) {
            prev = ' ';
            in_name = false;
            ++i;
            continue;
        }
        if ((is_letter(c) && !is_letter(prev)) || c == '<' || c == '>') {
            const Match m = keyword_at(t, i);
            if (m.length) {
                put(m.token);
                i += m.length;
                prev = 0;
                in_name = false;
                after_bin = m.token == TOKEN_BIN;
                if (m.token == TOKEN_DEF_FN)
                    post_def = true;
                if (m.token == TOKEN_REM) {
                    in_rem = true;
                    if (i < t.size() && t[i] == ' ')
                        ++i;
                }
                continue;
            }
        }
        // A number starts at a digit or a point before a digit that no
        // letter stands before, and that is not a name's own digit.
        const bool number_here = (is_digit(c) || (c == '.' && i + 1 < t.size() && is_digit(t[i + 1]))) &&
                                 !is_letter(prev) && !(is_digit(c) && in_name);
        if (number_here) {
            const bool binary = after_bin && c != '.';
            const size_t end = binary ? binary_end(t, i) : decimal_end(t, i);
            if (end == i) {
                detail = std::string(1, static_cast<char>(c));
                return BasicText::BadBin;
            }
            const std::string_view num = t.substr(i, end - i);
            const NumberText n = binary ? binary_number(num) : decimal_number(num);
            uint8_t five[5];
            if (!hidden_of(n, true, five)) {
                detail = std::string(num);
                return BasicText::NumberTooBig;
            }
            for (char d : num)
                put(static_cast<uint8_t>(d));
            put_number(five);
            prev = static_cast<unsigned char>(t[end - 1]);
            in_name = after_bin = false;
            i = end;
            continue;
        }
        // Each DEF FN parameter is followed by its slot, unless the text
        // wrote it out.
        const bool slot_there = out.size() >= 6 && out[out.size() - 6] == NUMBER_MARK;
        if (post_def && (c == ',' || (c == ')' && !out.empty() && out.back() != '(')) && !slot_there) {
            const uint8_t zero[5] = {};
            put_number(zero);
        }
        put(c);
        prev = c;
        in_name = is_letter(c) || (in_name && is_digit(c));
        after_bin = false;
        ++i;
    }
    return out.size() > MAX_LINE_BYTES ? BasicText::LineTooLong : BasicText::None;
}

// The "#autorun N" line's N, or none.
std::optional<uint16_t> autorun_of(std::string_view line)
{
    const size_t n = std::strlen(AUTORUN);
    if (line.substr(0, n) != AUTORUN)
        return std::nullopt;
    size_t i = n;
    if (i == line.size() || !is_blank(line[i]))
        return std::nullopt;
    while (i < line.size() && is_blank(line[i]))
        ++i;
    unsigned long v = 0;
    const size_t digits = i;
    for (; i < line.size() && is_digit(line[i]); ++i)
        if ((v = v * 10 + static_cast<unsigned>(line[i] - '0')) > 65535)
            return std::nullopt;
    while (i < line.size() && is_blank(line[i]))
        ++i;
    if (i == digits || i != line.size())
        return std::nullopt;
    return static_cast<uint16_t>(v);
}

} // namespace

BasicText read_basic_text(std::span<const uint8_t> bytes)
{
    const std::string_view text(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    BasicText r;
    size_t at = 0;
    unsigned text_line = 0;
    // The next line of the text, without its LF or CR LF.
    auto next_line = [&]() {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++text_line;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return line;
    };
    while (at < text.size()) {
        std::string_view first = next_line();
        if (!first.empty() && first[0] == '#') {
            if (auto v = autorun_of(first))
                r.auto_run = v;
            continue;
        }
        const unsigned line_start = text_line;
        std::string line(first);
        while (!line.empty() && line.back() == '\\') {
            line.pop_back();
            if (at >= text.size())
                break;
            line += next_line();
        }
        size_t i = 0;
        while (i < line.size() && is_blank(line[i]))
            ++i;
        if (i == line.size())
            continue;
        auto refuse = [&](BasicText::Error e) {
            r.error = e;
            r.text_line = line_start;
            return r;
        };
        if (!is_digit(line[i]))
            return refuse(BasicText::NoLineNumber);
        unsigned number = 0;
        for (; i < line.size() && is_digit(line[i]); ++i)
            if (number <= MAX_LINE_NUMBER)
                number = number * 10 + static_cast<unsigned>(line[i] - '0');
        if (number > MAX_LINE_NUMBER)
            return refuse(BasicText::LineNumber);
        std::vector<uint8_t> body;
        if (BasicText::Error e = tokenise_body(std::string_view(line).substr(i), body, r.detail))
            return refuse(e);
        body.push_back(BASIC_ENTER);
        const size_t length = body.size();
        if (length > MAX_LINE_BYTES)
            return refuse(BasicText::LineTooLong);
        const uint8_t head[4] = {static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number),
                                 static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
        r.program.insert(r.program.end(), head, head + 4);
        r.program.insert(r.program.end(), body.begin(), body.end());
    }
    return r;
}

namespace {

// --- Listing -----------------------------------------------------------

// One line's body as text, built byte by byte.
class LineWriter {
public:
    void code(uint8_t b)
    {
        // No space between a keyword and the punctuation after it, nor
        // between OPEN # or CLOSE # and the stream's digits.
        if (padded && (std::strchr(";,:)", b) || (is_digit(b) && s[s.size() - 2] == '#')))
            s.pop_back();
        s += static_cast<char>(b);
        padded = false;
    }
    void escape(uint8_t b)
    {
        s += "\\{" + std::to_string(b) + "}";
        padded = false;
    }
    // A byte of a string or a comment, where nothing is tokenised.
    void quoted(uint8_t b, bool last)
    {
        if (b == '\\' && !last) // a '\' at the line's end would join the next line
            s += "\\\\";
        else if (b >= 0x20 && b < COPYRIGHT && b != '\\')
            s += static_cast<char>(b);
        else if (b == COPYRIGHT)
            s += "\\*";
        else if (b >= FIRST_BLOCK && b < FIRST_UDG) {
            const int bits = b - FIRST_BLOCK;
            s += '\\';
            s += BLOCK_CHARS[(bits >> 1 & 1) | (bits >> 2 & 2)];
            s += BLOCK_CHARS[(bits & 1) | (bits >> 1 & 2)];
        } else if (b >= FIRST_UDG && b < FIRST_UDG + UDG_COUNT) {
            s += '\\';
            s += static_cast<char>('a' + (b - FIRST_UDG));
        } else
            return escape(b);
        padded = false;
    }
    // A keyword, apart from what stands before it and after it.
    void keyword(uint8_t token)
    {
        if (token == TOKEN_VAL_STRING) // zmakebas reads VAL$ as VAL and $
            return escape(token);
        const char *k = commands[token - FIRST_TOKEN];
        if (!is_letter(k[0])) {
            s += k;
            padded = false;
            return;
        }
        const char before = s.empty() ? ' ' : s.back();
        const bool joins = before == ' ' || (token < FIRST_STATEMENT && std::strchr("(=+-*/<>^,;", before));
        if (!joins)
            s += ' ';
        s += k;
        s += ' ';
        padded = true;
    }
    bool after_letter() const { return !s.empty() && is_letter(s.back()); }
    // The text, without the space after a keyword at its end.
    std::string text()
    {
        if (padded)
            s.pop_back();
        return s;
    }

private:
    std::string s;
    bool padded = false; // the text ends with the space after a keyword
};

// Whether both readers give the number text `num` the hidden number `five`.
bool reads_back(std::string_view num, bool binary, const uint8_t *five)
{
    const NumberText n = binary ? binary_number(num) : decimal_number(num);
    uint8_t ours[5], theirs[5];
    return hidden_of(n, true, ours) && hidden_of(n, false, theirs) && std::memcmp(ours, five, 5) == 0 &&
           std::memcmp(theirs, five, 5) == 0 && (n.value == 0 || decode_number(five) != 0);
}

// The body of a line (without its closing ENTER) as it is best read.
std::string listed_body(std::span<const uint8_t> b)
{
    LineWriter w;
    bool in_string = false, in_rem = false, post_def = false, after_bin = false;
    bool in_name = false; // as the reader will see it
    const size_t n = b.size();
    const std::string_view chars(reinterpret_cast<const char *>(b.data()), n);
    for (size_t i = 0; i < n;) {
        const uint8_t c = b[i];
        if (in_rem || in_string) {
            w.quoted(c, i + 1 == n);
            in_string = in_string && c != '"';
            ++i;
            continue;
        }
        const bool was_bin = after_bin;
        after_bin = false;
        if (c == '"') {
            w.code(c);
            in_string = true;
            in_name = false;
            ++i;
            continue;
        }
        if (c >= FIRST_TOKEN) {
            w.keyword(c);
            in_rem = c == TOKEN_REM;
            post_def = post_def || c == TOKEN_DEF_FN;
            after_bin = c == TOKEN_BIN;
            in_name = false;
            ++i;
            continue;
        }
        const bool number_char = is_digit(c) || (c == '.' && i + 1 < n && is_digit(b[i + 1]));
        if (number_char && !w.after_letter()) {
            if (is_digit(c) && in_name) {
                // zmakebas would start a number at a name's second digit.
                w.escape(c);
                in_name = false;
                ++i;
                continue;
            }
            const bool binary = was_bin && c != '.';
            const size_t end = binary ? binary_end(chars, i) : decimal_end(chars, i);
            const std::string_view num = chars.substr(i, end - i);
            if (end > i && end + 6 <= n && b[end] == NUMBER_MARK && reads_back(num, binary, &b[end + 1])) {
                for (char d : num)
                    w.code(static_cast<uint8_t>(d));
                i = end + 6;
            } else {
                // The digits alone, or with a hidden number they do not
                // give: all escaped, the hidden number after them too.
                const size_t stop = end > i ? end : i + 1;
                for (; i < stop; ++i)
                    w.escape(b[i]);
            }
            in_name = false;
            continue;
        }
        if (c == NUMBER_MARK) {
            for (size_t k = 0; k < 6 && i < n; ++k, ++i)
                w.escape(b[i]);
            in_name = false;
            continue;
        }
        if (post_def && (c == ',' || c == ')')) {
            // The reader adds a slot where the program has none: then the
            // character is escaped, so that it adds none.
            const bool slot = i >= 6 && b[i - 6] == NUMBER_MARK;
            if (slot || (c == ')' && i > 0 && b[i - 1] == '('))
                w.code(c);
            else
                w.escape(c);
            post_def = c != ')';
            in_name = false;
            ++i;
            continue;
        }
        if (c > ' ' && c < COPYRIGHT && c != '\\') {
            w.code(c);
            in_name = is_letter(c) || (in_name && is_digit(c));
        } else {
            // Spaces are dropped by the reader, a backslash starts an escape.
            w.escape(c);
            in_name = false;
        }
        ++i;
    }
    return w.text();
}

// The body with every byte escaped: read back as it is whatever it holds.
std::string escaped_body(std::span<const uint8_t> b)
{
    LineWriter w;
    for (uint8_t c : b)
        w.escape(c);
    return w.text();
}

// Whether the reader gives back `body` from `text`.
bool body_reads_back(const std::string &text, std::span<const uint8_t> body)
{
    std::vector<uint8_t> again;
    std::string detail;
    return tokenise_body(text, again, detail) == BasicText::None && again.size() == body.size() &&
           std::equal(again.begin(), again.end(), body.begin());
}

} // namespace

ListingResult list_basic_text(ByteSource &source, uint32_t length, uint16_t auto_run, ByteSink &sink)
{
    ByteReader in(source);
    auto put = [&](const std::string &s) { return sink.put(reinterpret_cast<const uint8_t *>(s.data()), s.size()); };
    if (auto_run != NO_AUTO_RUN && !put(std::string(AUTORUN) + " " + std::to_string(auto_run) + "\n"))
        return {ListingResult::Sink};
    // Line by line until the program's length is read; a line that runs
    // past it is read on, as far as the source gives.
    std::vector<uint8_t> line;
    while (in.taken() < length) {
        line.clear();
        for (unsigned k = 0; k < 4; ++k) {
            const int c = in.next();
            if (c < 0)
                return {ListingResult::Source};
            line.push_back(static_cast<uint8_t>(c));
        }
        const unsigned number = line[0] * 256u + line[1];
        if (number > MAX_LINE_NUMBER)
            return {ListingResult::LineNumber, number};
        const size_t line_len = line[2] | line[3] << 8;
        line.clear();
        for (size_t k = 0; k < line_len; ++k) {
            const int c = in.next();
            if (c < 0)
                return {ListingResult::Source};
            line.push_back(static_cast<uint8_t>(c));
        }
        std::span<const uint8_t> body(line);
        if (!body.empty() && body.back() == BASIC_ENTER)
            body = body.first(body.size() - 1);
        std::string text = listed_body(body);
        if (!body_reads_back(text, body))
            text = escaped_body(body);
        if (!put(std::to_string(number) + (text.empty() ? "" : " ") + text + "\n"))
            return {ListingResult::Sink};
    }
    return {};
}
