// The disk seen as a folder of PC files: each file under the name and in the
// form `get` gives it, and PC files stored as `put` stores them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/common.h"
#include "formats/kinds.h"

class DiskFolder {
public:
    // Opens (and locks) the image; nullptr after the reason on standard
    // error, as every command says it.
    static std::unique_ptr<DiskFolder> open(const std::string &path, const ImageOptions &options, bool read_only);
    DiskFolder(const DiskFolder &) = delete;
    DiskFolder &operator=(const DiskFolder &) = delete;

    bool read_only() const { return readonly; }

    // The PC names of the files, in directory order.
    std::vector<std::string> names();
    // The bytes of a file as `get` writes them; nullptr when there is no
    // file of that name.
    const std::vector<uint8_t> *bytes(const std::string &name);

    // Each change below returns 0 or a negative errno, and is written back
    // to the image (and synced) before it returns; a change that fails
    // leaves the files on the disk as they were.
    //
    // Stores the PC file `name` as `put` would store it; -EEXIST when the
    // disk holds a file of its +D name (unless `replace`: then that file
    // goes once the new one is whole), -ENOSPC when it does not fit,
    // -EINVAL when it cannot be made into a file.
    int store(const std::string &name, const std::vector<uint8_t> &data, bool replace);
    int erase(const std::string &name);
    // Gives the file `from` the +D name that `to` stands for; -EEXIST when
    // another file is listed under `to` or has that +D name, -EPERM when
    // `to` does not end in the extension of the file's form (a program
    // stays NAME.bas), -EINVAL for a name the disk cannot hold.
    int rename(const std::string &from, const std::string &to);

    struct Space {
        unsigned long sectors;      // the data area
        unsigned long free_sectors; // what is left of it
        unsigned long entries;      // the directory
        unsigned long free_entries;
    };
    int space(Space &s);

private:
    // The commands' reports on standard error, with the last problem kept
    // for the errno a failed change returns, and the question whether to
    // replace a file answered as the change says.
    class Asker : public CliInteraction {
    public:
        bool retry(const Report &r) override;
        void problem(const Report &r) override;
        bool confirm(const Report &r) override;
        std::optional<Problem> last;
        bool replace = false;
    };
    struct Item {
        unsigned entry;
        PcForm form;
        std::vector<uint8_t> bytes;
    };

    DiskFolder(std::unique_ptr<OpenImage> i, bool ro);
    // Reads the directory and every file's PC form, once after each change.
    void refresh();
    const Item *item(const std::string &name);
    // The image written back after a change, and the listing to be read
    // again; `result`, or -EIO when the write-back failed.
    int written(int result);
    // The errno of a change that failed: by the last problem reported,
    // `otherwise` when none tells.
    int failure(int otherwise) const;

    std::unique_ptr<OpenImage> image;
    Asker asker;
    bool readonly;
    bool fresh = false;
    std::vector<std::string> order;
    std::map<std::string, Item> files;
};
