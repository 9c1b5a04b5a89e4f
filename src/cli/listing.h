// The lines and JSON objects that list files, for the listing of a disk
// and of a packed archive alike.
#pragma once

#include <cstdio>
#include <string>

#include "ops/list.h"

// Lists to standard output, one file at a time: a line each, or a JSON
// array of objects with the same fields.
class FileListing {
public:
    // `after_json` is printed after the JSON array's end.
    explicit FileListing(bool as_json, const char *after_json = "\n");
    // Ends the JSON array.
    ~FileListing();
    FileListing(const FileListing &) = delete;
    FileListing &operator=(const FileListing &) = delete;

    // Number, name, type, sectors, and the type's details; on a line,
    // with `shows_png` the mark "[png]" after them.
    void add(const ListedEntry &entry, bool shows_png = false);

private:
    bool json;
    const char *after;
    bool first = true;
};

// A text as a JSON string, in quotes, each byte outside printable ASCII escaped.
std::string json_string(const std::string &s);
