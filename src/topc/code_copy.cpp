// Code and opentype files as PC files: raw, as text, or as Astrum source.
#include "topc/convert.h"

namespace {
constexpr int SPECTRUM_ENTER = 0x0D;
constexpr int PC_LINE_END = 0x0A;
constexpr int TAB = 0x09;
} // namespace

int copy_code(FILE *out, ChainReader &in, bool is_text, bool is_astrum)
{
    // Spaces seen in the current line; a comment line counts as past the
    // two field separators. It never needs to count beyond 3.
    unsigned spaces = 0;
    int previous = -1;
    while (in.length != 0) {
        int c = in.byte_from_spec();
        if (c < 0)
            return CONVERT_STOP;
        if (c == ';' && spaces == 0)
            spaces = 2;
        if (c == SPECTRUM_ENTER) {
            spaces = 0;
            if (is_text)
                c = PC_LINE_END;
        }
        if (is_astrum && c == ' ') {
            if (spaces < 3)
                ++spaces;
            if (spaces < 3)
                c = TAB;
        }
        if (fputc(c, out) == EOF)
            return CONVERT_WRITE_FAILED;
        // An empty line ends an Astrum source.
        if (is_astrum && c == SPECTRUM_ENTER && previous == SPECTRUM_ENTER)
            in.length = 0;
        previous = c;
    }
    return CONVERT_DONE;
}
