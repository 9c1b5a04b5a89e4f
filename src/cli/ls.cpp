// tarnwick ls: one line a file (or a JSON array), with -l the erased
// entries and the free space too.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "core/layout.h"
#include "ops/list.h"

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

void print_line(const ListedEntry &entry)
{
    const file_info &f = entry.info;
    std::printf("%3u  %-10s  %-10s %5u", f.filenumber, trimmed_name(f.filename).c_str(), type_word(f.filetype).c_str(),
                entry.sectors);
    for (const auto &[key, value] : details(f)) {
        if (value < 0)
            std::printf("  %s -", key);
        else
            std::printf("  %s %ld", key, value);
    }
    std::fputs("\n", stdout);
}

void print_object(const ListedEntry &entry, bool first)
{
    const file_info &f = entry.info;
    std::printf("%s\n  {\"number\": %u, \"name\": %s, \"type\": \"%s\", \"sectors\": %u", first ? "" : ",",
                f.filenumber, json_string(trimmed_name(f.filename)).c_str(), type_word(f.filetype).c_str(),
                entry.sectors);
    for (const auto &[key, value] : details(f)) {
        if (value < 0)
            std::printf(", \"%s\": null", key);
        else
            std::printf(", \"%s\": %ld", key, value);
    }
    std::fputs("}", stdout);
}

} // namespace

int cmd_ls(const CommandLine &cl)
{
    ImageOptions options;
    if (!read_image_options(cl, options))
        return EXIT_USAGE;
    if (cl.operands.empty())
        return usage_error(cl, "which image?");
    const bool all = cl.has("long"), json = cl.has("json");
    auto image = OpenImage::open(cl.operands[0], options);
    if (!image)
        return EXIT_USAGE;
    if (image->refuse_msdos())
        return EXIT_USAGE;
    Patterns patterns({cl.operands.begin() + 1, cl.operands.end()});

    bool first = true;
    if (json)
        std::fputs("[", stdout);
    Listing listing = list_directory(image->vol(), [&](const ListedEntry &entry) {
        if ((entry.info.filetype == 0 && !all) || !patterns.wanted(entry.info.filename))
            return;
        if (json)
            print_object(entry, first);
        else
            print_line(entry);
        first = false;
    });
    if (json)
        std::fputs(first ? "]\n" : "\n]\n", stdout);
    if (listing.error)
        return EXIT_FAILED;
    if (all && !json)
        std::printf("%u free Kbytes\n", listing.free_kbytes);
    return patterns.all_matched(image->ui(), "file") ? EXIT_DONE : EXIT_FAILED;
}
