// Code and opentype data to and from PC files: raw, text, Astrum source.
#include "formats/astrum.h"

namespace {
constexpr uint8_t CR = 0x0D; // the Spectrum's line end
constexpr uint8_t LF = 0x0A; // the PC's
constexpr uint8_t TAB = 0x09;
} // namespace

CodeResult copy_code(ByteSource &in, ByteSink &out, CodeForm form)
{
    // Spaces seen in the current line; a comment line counts as past the
    // two field separators. It never needs to count beyond 3.
    unsigned spaces = 0;
    int previous = -1;
    while (in.more()) {
        int c = in.next();
        if (c < 0)
            return CodeResult::Source;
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
        if (!out.put(static_cast<uint8_t>(c)))
            return CodeResult::Sink;
        // An empty line ends an Astrum source.
        if (form.astrum && c == CR && previous == CR)
            break;
        previous = c;
    }
    return CodeResult::Done;
}

CodeResult copy_data(ByteSource &in, ByteSink &out, CodeForm form)
{
    int last_char = -1; // the last byte written
    int spaces = 0;
    while (in.more()) {
        int c = in.next();
        if (c < 0)
            break;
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
            if (k == LF && form.astrum && last_char == CR && !out.put(' '))
                return CodeResult::Sink;
            if (k == LF)
                k = CR;
        }
        if (!out.put(k))
            return CodeResult::Sink;
        last_char = k;
    }
    if (form.astrum && (!out.put(CR) || (last_char != CR && !out.put(CR))))
        return CodeResult::Sink;
    return CodeResult::Done;
}
