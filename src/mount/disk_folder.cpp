// The disk as a folder of PC files, over the core's file calls and the
// export and store of one file that get and put make.
#include "mount/disk_folder.h"

#include <cerrno>
#include <cstdio>

#include "core/files.h"
#include "formats/names.h"
#include "ops/export.h"
#include "ops/store_choice.h"
#include "ops/target_scan.h"

namespace {

// A stream over bytes in memory (an empty file too, which fmemopen
// refuses).
FILE *memory_stream(const std::vector<uint8_t> &data)
{
    if (data.empty())
        return std::fopen("/dev/null", "rb");
    // The stream reads the vector's own bytes, so `data` must outlive it and keep its size. The
    // cast only satisfies fmemopen's signature: mode "rb" does not write.
    return fmemopen(const_cast<uint8_t *>(data.data()), data.size(), "rb");
}

} // namespace

bool DiskFolder::Asker::retry(const Report &r)
{
    // Recorded and told like other problems, then refused, so a failing disk operation ends
    // instead of waiting for an answer.
    problem(r);
    return false;
}

void DiskFolder::Asker::problem(const Report &r)
{
    last = r.what;
    CliInteraction::problem(r);
}

bool DiskFolder::Asker::confirm(const Report &r)
{
    // An agreed replacement leaves `last` alone; a refused question is recorded there so that
    // failure() can turn it into an error code.
    if (r.what == Problem::FileExists && replace)
        return true;
    last = r.what;
    say(reason(r));
    return false;
}

DiskFolder::DiskFolder(std::unique_ptr<OpenImage> i, bool ro) : image(std::move(i)), readonly(ro)
{
    // From here on the volume reports through the asker, which is how `last` comes to hold the
    // reason for a failed call.
    asker.set_image(image->path());
    image->vol().set_ui(asker);
}

std::unique_ptr<DiskFolder> DiskFolder::open(const std::string &path, const ImageOptions &options, bool read_only)
{
    // A copy, so that forcing the purpose to reading leaves the caller's options unchanged.
    ImageOptions opening = options;
    if (read_only)
        opening.purpose = OpenFor::Reading;
    auto image = OpenImage::open_plusd(path, opening);
    if (!image)
        return nullptr;
    return std::unique_ptr<DiskFolder>(new DiskFolder(std::move(image), read_only));
}

void DiskFolder::refresh()
{
    if (fresh)
        return;
    Volume &v = image->vol();
    std::vector<FileEntry> entries;
    order.clear();
    files.clear();
    // `fresh` stays false, so the folder is empty for now and the next call tries the directory
    // again.
    if (list_files(v, entries))
        return;
    for (const FileEntry &e : entries) {
        const uint8_t type = e.view().type();
        if (!has_pc_form(type))
            continue;
        const PcForm form = kind_row(type).usual_form;
        asker.set_file(trimmed_name(e.name().c_str()));
        Item it{e.number, form, {}};
        // A file that cannot be read is left out, as get leaves it.
        if (export_file(v, e, export_form(form), it.bytes) != ExportResult::Exported)
            continue;
        const std::string name = pc_file_name(trimmed_name(e.name().c_str()), lower_extension(form_extension(form)));
        // Two files can come to the same PC name; the first in directory order keeps it and later
        // ones are not listed.
        if (files.count(name))
            continue;
        // `order` keeps the directory's order for names() and `files` finds an item by name, so
        // both must get the same entries.
        order.push_back(name);
        files.emplace(name, std::move(it));
    }
    asker.set_file("");
    fresh = true;
}

std::vector<std::string> DiskFolder::names()
{
    refresh();
    return order;
}

const DiskFolder::Item *DiskFolder::item(const std::string &name)
{
    refresh();
    // The pointer returned leads into `files` and dies when refresh() next rebuilds it, which the
    // first lookup after a change does.
    auto it = files.find(name);
    return it == files.end() ? nullptr : &it->second;
}

const std::vector<uint8_t> *DiskFolder::bytes(const std::string &name)
{
    const Item *it = item(name);
    return it ? &it->bytes : nullptr;
}

int DiskFolder::written(int result)
{
    // Reached after failures too, since an operation that failed part way may have changed the
    // disk. The listing is rebuilt at the next lookup, and a failed save replaces whatever result
    // was passed in.
    fresh = false;
    asker.set_file("");
    if (!image->save())
        return -EIO;
    return result;
}

int DiskFolder::failure(int otherwise) const
{
    // Nothing was reported, so the caller's own fallback code stands.
    if (!asker.last)
        return otherwise;
    switch (*asker.last) {
    case Problem::DiskFull:
    case Problem::NoFreeEntry:
    case Problem::TapeDirectoryFull: return -ENOSPC;
    case Problem::FileExists:
    case Problem::ReplaceFile: return -EEXIST;
    case Problem::WriteProtected: return -EROFS;
    case Problem::BadSector:
    case Problem::BadTrack:
    case Problem::UnsupportedTrack:
    case Problem::NoDisk:
    case Problem::DiskChanged:
    case Problem::ReadError:
    case Problem::WriteError:
    case Problem::ChainEnded:
    case Problem::ChainCorrupt:
    case Problem::DiskMapCorrupt:
    case Problem::ChainOutsideMap: return -EIO;
    default: return -EINVAL;
    }
}

int DiskFolder::store(const std::string &name, const std::vector<uint8_t> &data, bool replace)
{
    if (readonly)
        return -EROFS;
    Volume &v = image->vol();
    // The file listed under `name` now, when one is replaced.
    const Item *listed = replace ? item(name) : nullptr;
    // 0 stands for no listed file to replace.
    const unsigned listed_entry = listed ? listed->entry : 0;
    // Cleared after item(), whose refresh may report unreadable files; such a report would
    // otherwise be taken for the reason this store failed.
    asker.last.reset();
    asker.replace = replace;
    asker.set_file(name);
    const uint64_t size = data.size();
    const PcKind identified = identify(name, size);
    const StoreAs kind = settle_store_as(StoreAs::Auto, identified);
    std::unique_ptr<FILE, int (*)(FILE *)> source(memory_stream(data), std::fclose);
    if (!source)
        return -errno;
    StorePlan plan;
    std::string ten;
    if (kind == StoreAs::Tape) {
        plan.kind = identified;
        // "games.tap" gives "games"; a name without a dot is kept whole, since rfind then returns
        // npos.
        plan.tape_name = name.substr(0, name.rfind('.'));
        plan.tape.admit = [](const std::string &file, unsigned) { return !has_wildcard(file); };
    } else {
        ten = ten_of(stored_name(name, kind));
        // Nothing has been stored at this point, so the refusals here return directly, without
        // written(): no save is needed and the listing stays good.
        if (has_wildcard(ten)) {
            asker.say(WILDCARD_REFUSAL);
            return -EINVAL;
        }
        // A size of 65536 is the first refused; kinds stored without a header are not held to this
        // limit.
        if (size > 65535 && store_has_header(kind)) {
            asker.say("longer than the 65535 bytes a file header can hold");
            return -EFBIG;
        }
        Target target;
        switch (target_scan(v, ten.c_str(), target, {})) {
        case ScanResult::Done: break;
        case ScanResult::Declined: return written(-EEXIST);
        case ScanResult::Failed: return written(failure(-EIO));
        }
        if (!target.entry) {
            asker.say("no free directory entry");
            return written(-ENOSPC);
        }
        plan = store_plan(name, size, kind, identified, {});
        plan.target = target;
    }
    // A listed file replaced under another +D name (a code file named
    // x.bas, where the program x now goes) goes once the new one is stored,
    // as one of the same name does.
    unsigned other_entry = 0;
    if (listed_entry && kind != StoreAs::Tape) {
        // Read before the store, so that a failure here ends the call with nothing stored. Where
        // the names match, other_entry stays 0 and no separate erase follows.
        FileEntry old;
        if (stat_file(v, listed_entry, old))
            return written(-EIO);
        if (!compare(ten.c_str(), old.name().c_str()))
            other_entry = listed_entry;
    }
    const StoredPcFile stored = store_pc_file(v, source.get(), static_cast<uint32_t>(size), ten.c_str(), plan);
    if (kind == StoreAs::Tape) {
        const TapeImported &done = stored.tape;
        // One file of the tape that fails, is not stored or is declined makes the whole call fail,
        // though others may already be on the disk; written() saves those.
        if (done.failed || done.not_stored || done.declined)
            return written(failure(-EINVAL));
        return written(0);
    }
    switch (stored.result) {
    case StoreResult::Stored:
        // Erased only after the new file is stored, so a failed store does not cost the old one.
        if (other_entry && erase_entry(v, other_entry))
            return written(-EIO);
        return written(0);
    case StoreResult::NotStored: return written(failure(-EINVAL));
    case StoreResult::Failed: break;
    }
    return written(failure(-EIO));
}

int DiskFolder::erase(const std::string &name)
{
    if (readonly)
        return -EROFS;
    const Item *it = item(name);
    if (!it)
        return -ENOENT;
    return written(erase_entry(image->vol(), it->entry) ? -EIO : 0);
}

int DiskFolder::rename(const std::string &from, const std::string &to)
{
    if (readonly)
        return -EROFS;
    const Item *it = item(from);
    if (!it)
        return -ENOENT;
    // Comes after the lookup, so renaming a missing file to itself still gives -ENOENT.
    if (to == from)
        return 0;
    const unsigned entry = it->entry;
    const std::string ext = lower_extension(form_extension(it->form));
    // No rename onto a listed file: the disk replaces none by a rename.
    if (item(to))
        return -EEXIST;
    // The new PC name must say the form as the listing does, and loses
    // that extension: hello.bas renamed world.bas is the program world.
    if (!ext.empty() && (lower_extension(to) != ext || to.size() == ext.size()))
        return -EPERM;
    // With ".bas" as the extension, "world.bas" leaves "world". The test above has refused a name
    // that is nothing but the extension.
    const std::string plain = to.substr(0, to.size() - ext.size());
    // A name that is too long is refused, not cut, since a cut one would be listed under a name
    // the caller did not ask for.
    if (plain.size() > entry::NAME_LEN)
        return -ENAMETOOLONG;
    // The listed entry by its number: no second search by name.
    switch (rename_entry(image->vol(), entry, ten_of(plain).c_str())) {
    // Success and Failed go through written(), as the disk may have changed; the three refusals
    // between them keep the listing and save nothing.
    case RenameResult::Renamed: return written(0);
    case RenameResult::NoFile: return -ENOENT;
    case RenameResult::NameInUse: return -EEXIST;
    case RenameResult::Pattern: return -EINVAL;
    case RenameResult::Failed: break;
    }
    return written(-EIO);
}

int DiskFolder::space(Space &s)
{
    VolumeSpace vs;
    // On failure `s` is left untouched.
    if (volume_space(image->vol(), vs))
        return -EIO;
    s = {vs.data_sectors, vs.free_sectors, vs.entries, vs.free_entries};
    return 0;
}
