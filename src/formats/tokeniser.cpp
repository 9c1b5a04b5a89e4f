// The BASIC text tokeniser, line by line through its three passes.
// A reading pass drops spaces and finds the REM comment, a keyword pass
// turns keyword texts into tokens scanning backwards, and a writing pass
// adds hidden numbers and DEF FN parameter slots and turns ^XX escapes
// into their bytes, onto the end of the program.
#include "formats/tokeniser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <vector>

#include "formats/basic.h"

namespace {

constexpr uint8_t CR = 0x0D;
constexpr uint8_t LF = 0x0A;
constexpr int NUMBER_MAX = 99;   // characters of one number text
constexpr unsigned MAX_LINE = 9999;

constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }
// Letters in upper case, ASCII only: bytes from 0x80 never become letters.
constexpr uint8_t upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; }
bool is_hex(uint8_t c) { return is_digit(c) || (upper(c) >= 'A' && upper(c) <= 'F'); }
int hex_value(uint8_t c) { return is_digit(c) ? c - '0' : upper(c) - 'A' + 10; }

// Whether k goes on with a number whose last character is `last`.
bool continues_number(uint8_t k, uint8_t last) { return number_character(k, true, last); }

// The keywords by their last two characters, made when the program is
// built. Each character a keyword is spelt with has a class of its own
// (from 1), every other byte class 0; when the case does not count, a
// small letter has its capital's class. The entries a pair of classes
// can end are kept in the order they are tried: statements and the
// spellings without a space first, so that FOR wins over OR and LPRINT
// over PRINT, then the functions.
constexpr int CLASS_BITS = 6;
constexpr size_t CLASS_PAIRS = size_t{1} << (2 * CLASS_BITS);
constexpr int LONGEST_KEYWORD = 9; // RANDOMIZE

// One entry as a pair of classes lists it: the classes of its characters
// from its last one back, and the least position its last character can
// stand at (a function keyword never starts at the first position of the
// line).
struct Candidate {
    uint8_t entry = 0, length = 0, least_k = 0;
    std::array<uint8_t, LONGEST_KEYWORD> spelt{};
};

struct KeywordIndex {
    std::array<std::array<uint8_t, 256>, 2> classes{}; // [case_sensitive]
    int class_count = 0;
    std::array<uint8_t, CLASS_PAIRS + 1> first{}; // where a pair's candidates start
    std::array<Candidate, COMMAND_ENTRIES> candidates{};
    // The bytes a match of an entry replaces: its keyword's length, less
    // the space for the keywords that are also spelt without it.
    std::array<uint8_t, COMMAND_ENTRIES> replaced{};
};

constexpr int length_of(const char *s)
{
    int n = 0;
    while (s[n])
        ++n;
    return n;
}

constexpr KeywordIndex make_keyword_index()
{
    KeywordIndex x;
    for (const char *spelling : commands)
        for (const char *s = spelling; *s; ++s)
            if (!x.classes[1][static_cast<uint8_t>(*s)])
                x.classes[1][static_cast<uint8_t>(*s)] = static_cast<uint8_t>(++x.class_count);
    for (int c = 0; c < 256; ++c)
        x.classes[0][c] = x.classes[1][upper(static_cast<uint8_t>(c))];
    std::array<Candidate, COMMAND_ENTRIES> of_entry{};
    std::array<unsigned, COMMAND_ENTRIES> pair{};
    std::array<uint8_t, CLASS_PAIRS + 1> count{};
    for (int e = 0; e < COMMAND_ENTRIES; ++e) {
        const int len = length_of(commands[e]);
        Candidate &c = of_entry[e];
        c.entry = static_cast<uint8_t>(e);
        c.length = static_cast<uint8_t>(len);
        c.least_k = static_cast<uint8_t>(e >= FUNCTION_ENTRIES ? len - 1 : len);
        for (int j = 0; j < len; ++j)
            c.spelt[j] = x.classes[1][static_cast<uint8_t>(commands[e][len - 1 - j])];
        pair[e] = unsigned{c.spelt[1]} << CLASS_BITS | c.spelt[0];
        ++count[pair[e] + 1];
        const uint8_t token = token_of_entry(e);
        bool also_spaceless = false;
        for (int a = KEYWORDS; a < COMMAND_ENTRIES; ++a)
            also_spaceless = also_spaceless || token_of_entry(a) == token;
        x.replaced[e] = static_cast<uint8_t>(length_of(commands[token - FIRST_TOKEN]) - (also_spaceless ? 1 : 0));
    }
    for (size_t p = 0; p < CLASS_PAIRS; ++p)
        x.first[p + 1] = static_cast<uint8_t>(x.first[p] + count[p + 1]);
    std::array<uint8_t, CLASS_PAIRS> filled{};
    auto place = [&](int e) { x.candidates[x.first[pair[e]] + filled[pair[e]]++] = of_entry[e]; };
    for (int e = FUNCTION_ENTRIES; e < COMMAND_ENTRIES; ++e)
        place(e);
    for (int e = 0; e < FUNCTION_ENTRIES; ++e)
        place(e);
    return x;
}

constexpr KeywordIndex keywords = make_keyword_index();
static_assert(keywords.class_count < (1 << CLASS_BITS));

// The classes of text[k - 1] and text[k], the index of the candidates
// that can end at k.
unsigned pair_at(const uint8_t *text, int k, const std::array<uint8_t, 256> &classes)
{
    return unsigned{classes[text[k - 1]]} << CLASS_BITS | classes[text[k]];
}

// The first of the candidates of `pair`, the pair of classes at k, that
// the text spells to k, or -1; `classes` says whether the case counts.
// Looks at no byte after k.
int keyword_of_pair(const uint8_t *text, int k, unsigned pair, const std::array<uint8_t, 256> &classes)
{
    const Candidate *c = keywords.candidates.data() + keywords.first[pair];
    const Candidate *const last = keywords.candidates.data() + keywords.first[pair + 1];
    for (; c < last; ++c) {
        if (k < c->least_k)
            continue;
        int j = 2;
        while (j < c->length && classes[text[k - j]] == c->spelt[j])
            ++j;
        if (j == c->length)
            return c->entry;
    }
    return -1;
}

// The text, taken from the source in large pieces and read a byte at a
// time: every read is counted, the one that meets the end too; after it
// no more are made. A loop may read the piece at hand itself, from
// position() to piece_end(), and then say where it stopped (read_to).
class Text {
public:
    explicit Text(ByteSource &s) : source(s) {}
    int read() { return at < end ? *at++ : refill(); }
    uint32_t reads() const { return given - static_cast<uint32_t>(end - at) + (at_end ? 1 : 0); }
    const uint8_t *position() const { return at; }
    const uint8_t *piece_end() const { return end; }
    void read_to(const uint8_t *p) { at = p; }
    // Reads the first byte of the next piece; -1 at the end.
    int refill()
    {
        if (at_end)
            return -1;
        const size_t n = source.next(piece.data(), piece.size());
        if (n == 0) {
            at_end = true;
            return -1;
        }
        given += static_cast<uint32_t>(n);
        at = piece.data() + 1;
        end = piece.data() + n;
        return piece[0];
    }

private:
    ByteSource &source;
    std::array<uint8_t, 16384> piece;
    const uint8_t *at = nullptr, *end = nullptr;
    uint32_t given = 0; // bytes the source has handed over
    bool at_end = false;
};

// One line on its way through the passes.
struct Line {
    unsigned number = 0;
    std::array<uint8_t, LINE_BUF_SIZE> text; // the bytes kept, to the CR
    int len = 0;
    int start = 0; // where the keyword pass starts
    // The line with its tokens, at the end of the array, from `from`.
    std::array<uint8_t, LINE_BUF_SIZE> tokenised;
    int from = 0;
};

// What the reading pass does with a byte outside strings and comments.
enum Reading : uint8_t { PLAIN, DIGIT, LETTER_E, SIGN, SPACE, QUOTE, CARET, LETTER_M, LINE_END };
constexpr std::array<uint8_t, 256> reading_kinds = [] {
    std::array<uint8_t, 256> r{};
    for (int c = '0'; c <= '9'; ++c)
        r[c] = DIGIT;
    r['.'] = DIGIT;
    r['E'] = r['e'] = LETTER_E;
    r['+'] = r['-'] = SIGN;
    r[' '] = SPACE;
    r['"'] = QUOTE;
    r['^'] = CARET;
    r['M'] = r['m'] = LETTER_M;
    r[CR] = r[LF] = LINE_END;
    return r;
}();

// Reading pass: the bytes of the line after its number, from `first` (the
// byte that ended the number) to the carriage return, into line.text
// without the spaces outside strings and comments. Sets the length and the
// position the keyword pass starts from: the CR or, on a line with a
// comment, the M of its REM.
Tokenised::Error read_line(Text &text, Line &line, int first)
{
    uint8_t *const buf = line.text.data();
    int len = 0;
    const uint8_t *at = text.position(), *end = text.piece_end();
    // The next byte; the end of the text reads as a LF.
    auto next = [&]() -> uint8_t {
        if (at < end)
            return *at++;
        text.read_to(at);
        const int c = text.refill();
        at = text.position();
        end = text.piece_end();
        return c < 0 ? LF : static_cast<uint8_t>(c);
    };
    auto keep = [&](uint8_t k) {
        if (len == LINE_BUF_SIZE)
            return false;
        buf[len++] = k;
        return true;
    };
    auto is_end = [](uint8_t k) { return k == CR || k == LF; };
    auto pass = [&]() {
        // A ^ keeps the space after it, wherever it stands: the pair is
        // the ^ alone, which the writing pass must tell from an escape.
        bool caret = false;     // the last byte kept is a ^
        bool in_number = false; // the last byte kept belongs to a number text
        bool rem = false;       // the last byte kept ends a REM
        // The byte that ended the line number is stored unexamined, unless
        // it is a separator.
        if (first != ' ' && first != ':') {
            buf[len++] = static_cast<uint8_t>(first);
            caret = first == '^';
        }
        for (;;) {
            uint8_t k = next();
            const uint8_t kind = reading_kinds[k];
            if (kind <= DIGIT) {
                if (!keep(k))
                    return Tokenised::LineTooLong;
                in_number = kind == DIGIT;
                caret = false;
                continue;
            }
            switch (kind) {
            case SPACE:
                if (!caret)
                    continue;
                in_number = caret = false;
                break;
            case LETTER_E:
                if (in_number)
                    k = 'E';
                caret = false;
                break;
            case SIGN:
                in_number = in_number && (buf[len - 1] == 'E' || buf[len - 1] == 'e');
                caret = false;
                break;
            case CARET:
                in_number = false;
                caret = true;
                break;
            case QUOTE:
                // A string, kept whole to its closing quote.
                do {
                    if (!keep(k))
                        return Tokenised::LineTooLong;
                    k = next();
                } while (k != '"' && !is_end(k));
                if (k != '"')
                    return keep(CR) ? Tokenised::OddQuotes : Tokenised::LineTooLong;
                in_number = caret = false;
                break;
            case LETTER_M:
                in_number = caret = false;
                rem = len >= 2 && upper(buf[len - 2]) == 'R' && upper(buf[len - 1]) == 'E';
                break;
            default: // LINE_END
                line.start = len;
                return keep(CR) ? Tokenised::None : Tokenised::LineTooLong;
            }
            if (!keep(k))
                return Tokenised::LineTooLong;
            if (rem)
                break;
        }
        line.start = len - 1; // the M
        // The comment, kept whole but for the one space the listing puts
        // after REM; its quotes must pair up all the same.
        bool in_quote = false;
        uint8_t k = next();
        if (k == ' ')
            k = next();
        for (; !is_end(k); k = next()) {
            if (k == '"')
                in_quote = !in_quote;
            if (!keep(k))
                return Tokenised::LineTooLong;
        }
        if (!keep(CR))
            return Tokenised::LineTooLong;
        return in_quote ? Tokenised::OddQuotes : Tokenised::None;
    };
    const Tokenised::Error e = pass();
    text.read_to(at);
    line.len = len;
    return e;
}

// Keyword pass: from the start position back to the line's first byte,
// every keyword text outside strings becomes its token. The line with its
// tokens is made from its end back, into line.tokenised.
void keyword_pass(Line &line, bool case_sensitive)
{
    const std::array<uint8_t, 256> &classes = keywords.classes[case_sensitive];
    const uint8_t *buf = line.text.data();
    uint8_t *const made_end = line.tokenised.data() + LINE_BUF_SIZE;
    const size_t comment = static_cast<size_t>(line.len - (line.start + 1));
    uint8_t *w = made_end - comment;
    std::memcpy(w, buf + line.start + 1, comment);
    bool in_quote = false;
    for (int p = line.start; p >= 0; --p) {
        const uint8_t b = buf[p];
        if (b == '"')
            in_quote = !in_quote;
        int e = -1;
        // Every keyword has two characters at least, of classes above 0.
        if (!in_quote && p >= 1 && classes[b]) {
            const unsigned pair = pair_at(buf, p, classes);
            if (keywords.first[pair] != keywords.first[pair + 1])
                e = keyword_of_pair(buf, p, pair, classes);
        }
        if (e < 0) {
            *--w = b;
            continue;
        }
        uint8_t t = token_of_entry(e);
        int keyword_len = keywords.replaced[e];
        // IN is found before BIN; BIN with binary digits after it is BIN.
        if (t == TOKEN_IN && p >= 3 && (case_sensitive ? buf[p - 2] : upper(buf[p - 2])) == 'B' && w < made_end &&
            (*w == '0' || *w == '1')) {
            t = TOKEN_BIN;
            keyword_len = keywords.replaced[TOKEN_BIN - FIRST_TOKEN];
        }
        *--w = t;
        p -= keyword_len - 1;
    }
    line.from = static_cast<int>(w - line.tokenised.data());
}

// What encode_number makes of a value, as a number error.
NumberError encoded(double value, bool small, uint8_t *five)
{
    return encode_number(value, small, five) ? NumberError::TooBig : NumberError::None;
}

// The hidden number of any number text, read as a double.
NumberError read_number(const char *text, size_t len, uint8_t *five)
{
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
        const char *const text_end = text + len;
        if (text[0] == '0') {
            for (const char *p = text + 1; p < text_end && *p >= '0' && *p <= '7'; ++p)
                whole = (whole * 8 + static_cast<unsigned>(*p - '0')) & 0xFFFF;
        } else {
            for (const char *p = text; p < text_end && is_digit(*p); ++p)
                whole = (whole * 10 + static_cast<unsigned>(*p - '0')) & 0xFFFF;
        }
        small = whole == value;
    }
    return encoded(value, small, five);
}

// The hidden number of a number text. Digits alone, without a leading 0,
// are read without a double: their value is the integer, small below 65536.
NumberError hidden_number_of(const char *text, size_t len, uint8_t *five)
{
    if (len >= 1 && len <= 9 && (text[0] != '0' || len == 1)) {
        unsigned whole = 0;
        size_t i = 0;
        while (i < len && is_digit(text[i]))
            whole = whole * 10 + static_cast<unsigned>(text[i++] - '0');
        if (i == len)
            return encoded(whole, whole <= 65535, five);
    }
    return read_number(text, len, five);
}

// The hidden number of the number text after BIN.
NumberError binary_number_of(const char *text, size_t len, uint8_t *five)
{
    if (!std::all_of(text, text + len, [](char c) { return c == '0' || c == '1'; }))
        return hidden_number_of(text, len, five);
    double value = 0;
    for (size_t i = 0; i < len; ++i)
        value = value * 2 + (text[i] - '0');
    return encoded(value, value <= 65535, five);
}

// The most bytes one tokenised line takes: its header, and for each byte
// of the line the byte itself, the hidden number of a number text it ends
// and a DEF FN parameter slot.
constexpr size_t TOKENISED_LINE_MAX = 4 + 13 * LINE_BUF_SIZE;

// The bytes the writing pass looks at; any other byte is copied as it is.
enum Writing : uint8_t {
    NUMBER_START = 1, // a digit or a point
    STATE = 2,        // a quote, REM or DEF FN
    ESCAPE = 4,       // ^
    PARAMETER = 8,    // , or )
    END = 16,         // the CR
};
constexpr std::array<uint8_t, 256> writing_kinds = [] {
    std::array<uint8_t, 256> w{};
    for (int c = '0'; c <= '9'; ++c)
        w[c] = NUMBER_START;
    w['.'] = NUMBER_START;
    w['"'] = w[TOKEN_REM] = w[TOKEN_DEF_FN] = STATE;
    w['^'] = ESCAPE;
    w[','] = w[')'] = PARAMETER;
    w[CR] = END;
    return w;
}();

// Writing pass: the line header and the body of the tokenised line at the
// end of `out`, with a hidden number after each number, a slot after each
// DEF FN parameter and escapes turned into their bytes. On a refusal the
// error is set and `out` is left as it was.
void write_pass(const Line &line, Tokenised &out)
{
    std::array<uint8_t, TOKENISED_LINE_MAX> made;
    uint8_t *o = made.data();
    *o++ = static_cast<uint8_t>(line.number >> 8);
    *o++ = static_cast<uint8_t>(line.number);
    o += 2; // the length, once known
    const uint8_t *buf = line.tokenised.data() + line.from;
    bool in_quote = false, post_rem = false, post_def = false;
    auto refuse = [&](Tokenised::Error e) {
        out.error = e;
        out.line = line.number;
    };
    for (int i = 0;; ++i) {
        const uint8_t k = buf[i];
        const uint8_t kind = writing_kinds[k];
        if (!kind) {
            *o++ = k;
            continue;
        }
        if (k == '"')
            in_quote = !in_quote;
        // A token byte inside a string is a character, not a statement.
        if (!in_quote && k == TOKEN_REM)
            post_rem = true;
        if (!in_quote && k == TOKEN_DEF_FN)
            post_def = true;
        if (kind == NUMBER_START && !in_quote && !post_rem) {
            // A number text, to the first byte that does not go on with
            // it; that byte is looked at next.
            char number[NUMBER_MAX];
            int number_len = 0;
            do {
                if (number_len == NUMBER_MAX)
                    return refuse(Tokenised::NumberTooLong);
                number[number_len++] = static_cast<char>(upper(buf[i]));
                *o++ = buf[i++];
            } while (continues_number(buf[i], static_cast<uint8_t>(number[number_len - 1])));
            --i;
            uint8_t five[5];
            const size_t n = static_cast<size_t>(number_len);
            const bool after_bin = o[-number_len - 1] == TOKEN_BIN;
            NumberError bad = after_bin ? binary_number_of(number, n, five) : hidden_number_of(number, n, five);
            if (bad != NumberError::None) {
                out.number.assign(number, n);
                return refuse(bad == NumberError::Bad ? Tokenised::BadNumber : Tokenised::NumberTooBig);
            }
            *o++ = NUMBER_MARK;
            o = std::copy(five, five + 5, o);
            continue;
        }
        if (k == '^' && buf[i + 1] == ' ') {
            *o++ = k; // the ^ itself; its space goes with it
            ++i;
            continue;
        }
        if (k == '^' && is_hex(buf[i + 1]) && is_hex(buf[i + 2])) {
            *o++ = static_cast<uint8_t>(hex_value(buf[i + 1]) * 16 + hex_value(buf[i + 2]));
            i += 2;
            continue;
        }
        if (post_def && (k == ',' || (k == ')' && (i == 0 || buf[i - 1] != '(')))) {
            *o++ = NUMBER_MARK;
            o = std::fill_n(o, 5, uint8_t{0});
        }
        if (k == ')')
            post_def = false;
        *o++ = k;
        if (k == CR)
            break;
    }
    const size_t n = static_cast<size_t>(o - made.data()) - 4;
    made[2] = static_cast<uint8_t>(n);
    made[3] = static_cast<uint8_t>(n >> 8);
    out.program.insert(out.program.end(), made.data(), o);
}

} // namespace

int16_t comp_com(const uint8_t *text, int k, bool case_sensitive)
{
    if (k < 1) // every keyword has two characters at least
        return 0;
    const std::array<uint8_t, 256> &classes = keywords.classes[case_sensitive];
    const int e = keyword_of_pair(text, k, pair_at(text, k, classes), classes);
    return e < 0 ? 0 : token_of_entry(e);
}

NumberError hidden_number(const char *text, uint8_t *five) { return hidden_number_of(text, std::strlen(text), five); }

NumberError binary_number(const char *text, uint8_t *five) { return binary_number_of(text, std::strlen(text), five); }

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
        out.lines.push_back({out.program.size(), text.reads()});
        if (out.program.size() > limit) {
            out.cut = true;
            break;
        }
    }
    out.reads = text.reads();
    return out;
}
