// The type details column of the listing and of the selection screen.
#include "menus/type_column.h"

#include <cstdio>

std::string type_column(const file_info &f, bool code_shown)
{
    char text[32];
    switch (f.filetype & KIND_MASK) {
    case KIND_BASIC:
        // The blanks are 12 characters, as wide as the text below, so the column keeps its width
        // either way.
        if (f.auto_run > 9999)
            return "            ";
        std::snprintf(text, sizeof text, "Line %-4u   ", f.auto_run);
        return text;
    case KIND_CODE:
        if (!code_shown)
            return "             ";
        // Only the low 16 bits of the length are shown, at most five digits: 65535 prints in full,
        // 65536 as 0.
        std::snprintf(text, sizeof text, "%5u,%-5u  ", f.start, static_cast<unsigned>(f.length & 0xFFFF));
        return text;
    case KIND_OPENTYPE:
        std::snprintf(text, sizeof text, " %-6lu   ", static_cast<unsigned long>(f.length));
        return text;
    default:
        return "   ";
    }
}
