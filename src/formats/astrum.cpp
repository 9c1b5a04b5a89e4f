// Code and opentype data to and from PC files: raw, text, Astrum source.
#include "formats/astrum.h"

#include <algorithm>

#include "formats/byte_reader.h"

namespace {
constexpr uint8_t CR = 0x0D; // the Spectrum's line end
constexpr uint8_t LF = 0x0A; // the PC's
constexpr uint8_t TAB = 0x09;
} // namespace

namespace {

// The converted bytes, held and put in pieces of the sink's run(): each
// byte reaches the sink, and any failure of it, at the same point of the
// input as when they are put one at a time.
class HeldOutput {
public:
    explicit HeldOutput(ByteSink &s) : out(s) {}
    bool put(uint8_t b)
    {
        if (held == 0)
            limit = std::min(sizeof piece, out.run());
        piece[held++] = b;
        return held < limit || flush();
    }
    // How many more bytes it takes before the sink next writes out.
    size_t room() const { return held ? limit - held : std::min(sizeof piece, out.run()); }
    // Puts what is held; false when the sink fails.
    bool flush()
    {
        size_t n = held;
        held = 0;
        return n == 0 || out.put(piece, n);
    }

private:
    ByteSink &out;
    uint8_t piece[512];
    size_t held = 0, limit = 1;
};

// Byte for byte: the source's pieces (up to a sector's) go on as they
// come, each no bigger than the sink takes before it writes out. `ended`
// is the result when the source gives out before `size` bytes.
CodeResult copy_as_is(ByteSource &from, uint32_t size, ByteSink &out, CodeResult ended)
{
    uint8_t piece[512];
    for (uint32_t done = 0; done < size;) {
        size_t want = std::min({sizeof piece, static_cast<size_t>(size - done), out.run()});
        size_t n = from.next(piece, want);
        if (n == 0)
            return ended;
        if (!out.put(piece, n))
            return CodeResult::Sink;
        done += static_cast<uint32_t>(n);
    }
    return CodeResult::Done;
}

// The PC's bytes for a conversion, `size` of them at most, in pieces too
// small to reach the sink's next write-out (one byte gives at most two):
// what the source has handed over when the sink writes out is what it is
// when the bytes are read one at a time.
class PacedInput {
public:
    PacedInput(ByteSource &s, uint32_t n, const HeldOutput &h) : source(s), size(n), held(h) {}
    // The next byte, or -1 after the last (or when the source fails).
    int next()
    {
        if (at == got) {
            if (taken == size)
                return -1;
            size_t want = std::max<size_t>(1, std::min({sizeof piece, held.room() / 2, static_cast<size_t>(size - taken)}));
            got = source.next(piece, want);
            at = 0;
            if (got == 0)
                return -1;
            taken += static_cast<uint32_t>(got);
        }
        return piece[at++];
    }

private:
    ByteSource &source;
    uint32_t size, taken = 0;
    const HeldOutput &held;
    uint8_t piece[512];
    size_t at = 0, got = 0;
};

} // namespace

CodeResult copy_code(ByteSource &code, uint32_t length, ByteSink &out, CodeForm form)
{
    if (!form.astrum && !form.text)
        return copy_as_is(code, length, out, CodeResult::Source);
    ByteReader in(code);
    HeldOutput held(out);
    // Spaces seen in the current line; a comment line counts as past the
    // two field separators. It never needs to count beyond 3.
    unsigned spaces = 0;
    int previous = -1;
    while (in.taken() < length) {
        int c = in.next();
        if (c < 0)
            return held.flush() ? CodeResult::Source : CodeResult::Sink;
        if (c == ';' && spaces == 0)
            spaces = 2;
        if (c == CR) {
            spaces = 0;
            if (form.text)
                c = LF;
        }
        if (form.astrum && c == ' ') {
            if (spaces < 3)
                ++spaces;
            if (spaces < 3)
                c = TAB;
        }
        if (!held.put(static_cast<uint8_t>(c)))
            return CodeResult::Sink;
        // An empty line ends an Astrum source.
        if (form.astrum && c == CR && previous == CR)
            break;
        previous = c;
    }
    return held.flush() ? CodeResult::Done : CodeResult::Sink;
}

CodeResult copy_data(ByteSource &pc, uint32_t size, ByteSink &out, CodeForm form)
{
    if (!form.astrum && !form.text)
        return copy_as_is(pc, size, out, CodeResult::Done);
    HeldOutput held(out);
    PacedInput in(pc, size, held);
    int last_char = -1; // the last byte written
    int spaces = 0;
    for (int c; (c = in.next()) >= 0;) {
        uint8_t k = static_cast<uint8_t>(c);
        if (form.astrum) {
            if (k == ';' && spaces == 0)
                spaces = 2;
            if (k == TAB) {
                if (spaces < 2)
                    k = ' ';
                ++spaces;
            }
            if (k == LF)
                spaces = 0;
            if (k == ' ' && spaces < 2 && last_char == ' ')
                continue;
        }
        if (form.text) {
            if (k == CR)
                continue;
            if (k == LF && form.astrum && last_char == CR && !held.put(' '))
                return CodeResult::Sink;
            if (k == LF)
                k = CR;
        }
        if (!held.put(k))
            return CodeResult::Sink;
        last_char = k;
    }
    if (form.astrum && (!held.put(CR) || (last_char != CR && !held.put(CR))))
        return CodeResult::Sink;
    return held.flush() ? CodeResult::Done : CodeResult::Sink;
}
