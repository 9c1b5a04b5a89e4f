// Files listed as lines or as JSON: number, name, type, sectors and the type's details.
#include "cli/listing.h"

#include <string>
#include <utility>
#include <vector>

#include "cli/common.h"
#include "core/layout.h"
#include "formats/harmless_text.h"

namespace {

// The fields of a file beyond number, name, type and sectors, as (key,
// value) pairs; a value of -1 stands for none.
std::vector<std::pair<const char *, long>> details(const file_info &f)
{
    switch (f.filetype & KIND_MASK) {
    case KIND_BASIC: return {{"autorun", f.auto_run > 9999 ? -1 : long{f.auto_run}}, {"length", long{f.length}}};
    case KIND_NUMBER_ARRAY:
    case KIND_STRING_ARRAY:
    case KIND_OPENTYPE: return {{"length", long{f.length}}};
    case KIND_CODE: return {{"start", long{f.start}}, {"length", long{f.length}}};
    default: return {};
    }
}

} // namespace

std::string json_string(const std::string &s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            // A +D name is bytes, not UTF-8: each byte stands for the
            // character of that number.
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

FileListing::FileListing(bool as_json, const char *after_json) : json(as_json), after(after_json)
{
    if (json)
        std::fputs("[", stdout);
}

FileListing::~FileListing()
{
    if (json)
        std::printf("%s%s", first ? "]" : "\n]", after);
}

void FileListing::add(const ListedEntry &entry, bool shows_png)
{
    const file_info &f = entry.info;
    const std::string name = trimmed_name(f.filename), type = type_word(f.filetype);
    if (json)
        std::printf("%s\n  {\"number\": %u, \"name\": %s, \"type\": \"%s\", \"sectors\": %u", first ? "" : ",",
                    f.filenumber, json_string(name).c_str(), type.c_str(), entry.sectors);
    else
        std::printf("%3u  %-10s  %-10s %5u", f.filenumber, harmless(name).c_str(), type.c_str(), entry.sectors);
    for (const auto &[key, value] : details(f)) {
        if (value < 0)
            std::printf(json ? ", \"%s\": null" : "  %s -", key);
        else
            std::printf(json ? ", \"%s\": %ld" : "  %s %ld", key, value);
    }
    if (shows_png && !json)
        std::fputs("  [png]", stdout);
    std::fputs(json ? "}" : "\n", stdout);
    first = false;
}
