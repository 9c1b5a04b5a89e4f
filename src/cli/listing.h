// The lines and JSON objects that list files, for the listing of a disk
// and of a packed archive alike.
#pragma once

#include <cstdio>

#include "ops/list.h"

// Lists to standard output, one file at a time: a line each, or a JSON
// array of objects with the same fields.
class FileListing {
public:
    explicit FileListing(bool as_json);
    // Ends the JSON array.
    ~FileListing();
    FileListing(const FileListing &) = delete;
    FileListing &operator=(const FileListing &) = delete;

    // Number, name, type, sectors, and the type's details; on a line,
    // with `shows_png` the mark "[png]" after them.
    void add(const ListedEntry &entry, bool shows_png = false);

private:
    bool json;
    bool first = true;
};
