// BASIC programs as text listings: keywords spelled out, hidden numbers shown.
#include "frompc/basic_format.h"
#include "console/console.h"
#include "topc/convert.h"

namespace {

constexpr unsigned MAX_LINE_NUMBER = 9999;
constexpr uint8_t PROGRAM_END = 0x80; // the byte that ends a variables area
constexpr uint8_t POUND = 0x60;       // the pound sign in the Spectrum's set
constexpr uint8_t PC_POUND = 0xA3;    // and in the PC's

// Whether c goes on with the number text collected so far.
bool continues_number(int c, const char *number_buf, int num_len)
{
    return number_character(c, num_len != 0, num_len ? number_buf[num_len - 1] : 0);
}

// A hidden number as the listing shows it: small integers with their
// sign byte's top bit as the sign, the floating form with six decimals.
void write_number(FILE *out, const uint8_t *five)
{
    if (five[0] != 0) {
        fprintf(out, "%lf", decode_number(five));
        return;
    }
    if (five[1] & 0x80)
        fprintf(out, "-%u", static_cast<uint16_t>((256 - five[2]) + (255 - five[3]) * 256));
    else
        fprintf(out, "%u", static_cast<unsigned>(five[2] + five[3] * 256));
}

} // namespace

int list_basic(FILE *out, ChainReader &in)
{
    char number_buf[200];
    while (in.length != 0) {
        int high = in.byte_from_spec();
        if (high < 0)
            return CONVERT_STOP;
        int low = in.byte_from_spec();
        if (low < 0)
            return CONVERT_STOP;
        unsigned line_number = static_cast<unsigned>(high * 256 + low);
        if (line_number > MAX_LINE_NUMBER) {
            cputs("\n\nLine numbers cannot exceed 9999.\nPress any key.\n");
            getch();
            return CONVERT_STOP;
        }
        fprintf(out, "%u ", line_number);
        int lastchar = ' ';

        low = in.byte_from_spec();
        if (low < 0)
            return CONVERT_STOP;
        high = in.byte_from_spec();
        if (high < 0)
            return CONVERT_STOP;
        unsigned line_len = static_cast<unsigned>(low + high * 256);
        bool in_quotes = false, post_rem = false, post_def = false;
        int num_len = 0;

        int c = -1;
        for (unsigned p = 0; p < line_len; ++p) {
            c = in.byte_from_spec();
            if (c < 0)
                return CONVERT_STOP;
            // A number's text is written unless its hidden value follows.
            if (num_len != 0 && c != NUMBER_MARK && !continues_number(c, number_buf, num_len)) {
                fwrite(number_buf, 1, static_cast<size_t>(num_len), out);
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
                        int rest = in.byte_from_spec();
                        if (rest < 0)
                            return CONVERT_STOP;
                        fprintf(out, "^%02X", rest);
                    }
                    fputc('\n', out);
                } else if (c == NUMBER_MARK) {
                    uint8_t five[5];
                    for (uint8_t &b : five) {
                        int v = in.byte_from_spec();
                        if (v < 0)
                            return CONVERT_STOP;
                        b = static_cast<uint8_t>(v);
                    }
                    p += 5;
                    num_len = 0;
                    if (!post_def)
                        write_number(out, five);
                } else if ((c >= 0x10 && c <= 0x15) || c == 0x17) {
                    int d = in.byte_from_spec();
                    if (d < 0)
                        return CONVERT_STOP;
                    p += 1;
                    fprintf(out, "^%02X^%02X", c, d);
                } else if (c == 0x16) {
                    int d = in.byte_from_spec();
                    if (d < 0)
                        return CONVERT_STOP;
                    int e = in.byte_from_spec();
                    if (e < 0)
                        return CONVERT_STOP;
                    p += 2;
                    fprintf(out, "^%02X^%02X^%02X", c, d, e);
                } else {
                    fprintf(out, "^%02X", c);
                }
            } else if (!in_quotes && !post_rem && continues_number(c, number_buf, num_len)) {
                // A run of number characters longer than the buffer is
                // written out in pieces.
                if (num_len == static_cast<int>(sizeof number_buf) - 1) {
                    fwrite(number_buf, 1, static_cast<size_t>(num_len), out);
                    num_len = 0;
                }
                number_buf[num_len++] = static_cast<char>(c);
                lastchar = c;
                continue;
            } else if (c < 0x80) {
                fputc(c == POUND ? PC_POUND : c, out);
                if (c == '^')
                    fputc(' ', out); // so that the text never reads as an escape
            } else {
                if (c == TOKEN_REM)
                    post_rem = true;
                if (lastchar != ' ' && !in_quotes)
                    fputc(' ', out);
                fputs(commands[c - FIRST_TOKEN], out);
                if (!in_quotes)
                    fputc(' ', out);
                c = ' ';
            }
            lastchar = c;
            if (c == BASIC_ENTER)
                break;
            if (ferror(out))
                return CONVERT_WRITE_FAILED;
        }
        // A line that ends on the end-of-variables byte ends the program.
        if (c == PROGRAM_END)
            in.length = 0;
        if (ferror(out))
            return CONVERT_WRITE_FAILED;
    }
    return CONVERT_DONE;
}
