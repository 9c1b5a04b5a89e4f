// The names in a PC folder looked up without letter case, from one read
// of the folder for as long as it stays as it was.
#pragma once

#include <string>

// The first name in `folder` (in name order) that equals `name` but for
// letter case, or "" when there is none. The folder is read again only
// when its modification time or identity has changed since, or when it
// changed so shortly before the read that a later change could keep the
// same time. A large folder that is not indexed is not read for a name of
// up to 6 letters: each of its spellings is looked up.
std::string folder_entry_like(const std::string &folder, const std::string &name);
// Whether the index held for `folder` still holds and has no name like
// `name` (letter case aside): then `name` itself is the entry it stands
// for, or the name a new file takes. False when no index is held: the
// folder is not read for this.
bool folder_index_rules_out(const std::string &folder, const std::string &name);

// A new name that this process gives an entry of a folder (a rename into
// it). Made before the change; when the folder's index was current then,
// added() keeps it current with the new name, without a new read. A
// change by another program between the two, or in the same tick of the
// folder's clock as the rename, is not seen until the folder changes
// again.
class FolderAddition {
public:
    explicit FolderAddition(const std::string &folder);
    void added(const std::string &name);

private:
    std::string folder;
    bool current;
};

// Forgets what is known of `folder` (after a change not made through
// FolderAddition: a removal, a file made in place).
void folder_index_forget(const std::string &folder);
