// The conversions between +D/DISCiPLE and PC names.
#include "formats/names.h"

#include "formats/kinds.h"

namespace {

// One character of a PC name made from a +D/DISCiPLE name: letters
// upper-cased; wildcards, dots, blanks, control and non-ASCII bytes, and
// the path separators '/' and '\' (so that a name read from a disk cannot
// lead outside the directory it is written to) become '_'.
char pc_char(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    if (u < '!' || u >= 0x7F || c == '+' || c == '?' || c == '*' || c == '.' || c == '/' || c == '\\')
        return '_';
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 'a' + 'A');
    return c;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

void MGT_to_MS(const char *in_file, char *dest)
{
    int len = 0;
    while (len < 10 && in_file[len])
        ++len;
    while (len > 0 && in_file[len - 1] == ' ')
        --len;

    int d = 0;
    int ext = -1; // where the extension starts in the name; -1: none
    for (int i = 0; ext < 0; ++i) {
        if (i == len)
            break;
        if (in_file[i] == ' ' && len >= 4) {
            int after = i;
            while (after < len && in_file[after] == ' ')
                ++after;
            if (len - after <= 3) {
                ext = after;
                break;
            }
        }
        if (in_file[i] == '.' && len >= 4 && len - i - 1 <= 3) {
            ext = i;
            break;
        }
        dest[d++] = pc_char(in_file[i]);
        if (d == 8)
            ext = 8;
    }

    if (ext >= 0) {
        while (ext < len && in_file[ext] == '.')
            ++ext;
        if (ext < len) {
            dest[d++] = '.';
            for (int n = 0; n < 3 && ext < len; ++n)
                dest[d++] = pc_char(in_file[ext++]);
        }
    }
    dest[d] = 0;
}

void MS_to_MGT(const char *filename, char *dest)
{
    int i = 0;
    for (; i < 10 && filename[i]; ++i)
        dest[i] = filename[i];
    for (; i < 10; ++i)
        dest[i] = ' ';
    dest[10] = 0;
}

int compare(const char *name, const char *name2)
{
    for (int i = 0; i < 10; ++i) {
        if (name[i] == '*')
            return 1;
        if (name[i] != '?' && upper(name[i]) != upper(name2[i]))
            return 0;
    }
    return 1;
}

std::string pc_file_name(std::string name, const std::string &ext)
{
    for (char &c : name)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    if (name.empty() || name == "." || name == "..")
        name = "_" + name;
    const std::string have = lower_extension(name);
    if (ext.empty() || have == ext)
        return name;
    if (names_a_form(have) && have.size() < name.size())
        return name.substr(0, name.size() - have.size()) + ext;
    return name + ext;
}
