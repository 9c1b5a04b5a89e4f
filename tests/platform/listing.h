// The names in a directory (hidden ones too), sorted, for the tests that
// check what a back end or a writer left there.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

inline std::vector<std::string> names_in(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *de = readdir(d))
            if (std::string(de->d_name) != "." && std::string(de->d_name) != "..")
                names.push_back(de->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}
