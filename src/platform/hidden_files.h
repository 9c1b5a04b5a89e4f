// The program's own hidden files beside a file it works on: libdsk's work
// copy of an image, and a file being written before it takes its name.
// Their names carry the process ID, so that those left by a process that
// was killed are known and removed by the next start.
#pragma once

#include <string>

// The directory part of a path ("." for a bare name) and its last part.
std::string directory_of(const std::string &path);
std::string base_of(const std::string &path);
// The mkstemp() template for a hidden file of this process beside `path`:
// DIR/.BASE.tarnwick-KIND-PID-XXXXXX, BASE cut so that the name is no
// longer than a name can be.
std::string hidden_template(const std::string &path, const char *kind);
// Removes from `dir` every hidden file of this program whose process has
// ended. Those of live processes, and every other file, stay.
void remove_stale_hidden_files(const std::string &dir);
// The same, once per directory in a run of the program: the first call
// for a directory removes, later ones do nothing (a process that ends
// later leaves its files for the next run).
void remove_stale_hidden_files_once(const std::string &dir);
// For a reader of a whole directory that cleans it on the way: removes
// `name` from `dir` when it is a hidden file of this program whose
// process has ended (true then), and notes the directory as cleaned for
// this run once every name has been through.
bool remove_if_stale(const std::string &dir, const char *name);
void note_cleaned(const std::string &dir);
