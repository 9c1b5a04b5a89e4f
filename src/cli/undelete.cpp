// tarnwick undelete: erased files that the patterns name brought back, once their sectors and chains hold.
#include <cstdio>
#include <cstring>

#include "cli/commands.h"
#include "ops/undelete.h"

// The options are first rewritten on a copy of the command line, so that the rest sees a file type
// and a driver as separate entries. After the disk map is built, each chosen file passes through a
// check of its sectors, the choice of a type, and the restore, in that order. A file that fails
// any of them marks the exit status and the loop goes on, unless the drive itself failed. The
// image is saved at the end, whatever the single files came to.
int cmd_undelete(const CommandLine &given)
{
    // --type is the libdsk driver, as for every command; a file type
    // given with it, as before --as, is still taken, and told.
    CommandLine cl = given;
    // The word alone decides: one that type_of_word knows replaces any filetype already set, and
    // any other becomes the driver. This has to come before read_image_options, which is handed
    // the changed copy.
    if (cl.has("type")) {
        const std::string value = cl.value("type");
        if (type_of_word(value)) {
            cl.options["filetype"] = value;
            std::fprintf(stderr, "tarnwick: undelete: --type %s taken as the file type; --as %s says it now "
                                 "(--type is the libdsk driver)\n",
                         value.c_str(), value.c_str());
        } else {
            cl.options["driver"] = value;
        }
    }
    ImageOptions options;
    if (!read_image_options(cl, options))
        return EXIT_USAGE;
    uint8_t given_type = 0;
    // The assignment inside the condition stores the type and tests it at once, 0 being the answer
    // for an unknown word. Past this point a given_type of 0 means that none was asked for.
    if (cl.has("filetype") && !(given_type = type_of_word(cl.value("filetype"))))
        return usage_error(cl, "--as wants a file type (basic, code, opentype, ...), not '" +
                                   cl.value("filetype") + "'");
    if (given_type > KIND_EXECUTE)
        return usage_error(cl, "an erased file cannot be brought back as " + cl.value("filetype"));
    if (!operands_are(cl, Operands::ImageAndFiles))
        return EXIT_USAGE;
    auto image = OpenImage::open_plusd(cl.operands[0], options);
    if (!image)
        return EXIT_USAGE;
    Volume &v = image->vol();
    CliInteraction &ui = image->ui();
    if (build_disk_map(v, nullptr))
        return EXIT_FAILED;
    Patterns patterns({cl.operands.begin() + 1, cl.operands.end()});
    Selection chosen = select_by_patterns(*image, SELECT_UNDELETE, patterns, "erased file");
    bool failed = chosen.error || !chosen.all_matched;
    for (const file_info &f : chosen.files) {
        ui.set_file(trimmed_name(f.filename));
        switch (check_erased_file(v, f.filenumber, nullptr)) {
        case ErasedFileCheck::Sound: {
            uint8_t type = given_type;
            // A given type skips the header. Otherwise a true result is a failed read, while a
            // false one that leaves type at 0 means that no header names a type.
            if (!type && header_type(v, f.filenumber, type)) {
                failed = true;
                break;
            }
            if (!type) {
                ui.say("no file header names its type (--as gives it)");
                failed = true;
                break;
            }
            switch (restore_file(v, f.filenumber, type)) {
            case RestoreResult::Restored: ui.done("brought back as " + type_word(type)); break;
            case RestoreResult::NotThatType:
                ui.say("not a " + type_word(type) + " file: its file header names another type");
                failed = true;
                break;
            case RestoreResult::Failed: failed = true; break;
            }
            break;
        }
        case ErasedFileCheck::Overwritten:
            ui.say("another file has taken some of its sectors");
            failed = true;
            break;
        case ErasedFileCheck::Corrupt:
            ui.say("its sector chain does not agree with its map and sector count");
            failed = true;
            break;
        case ErasedFileCheck::ChainUnread:
        case ErasedFileCheck::EntryUnread: failed = true; break; // reported by the reader
        }
        // The breaks above leave only their switch, so every outcome reaches this test before the
        // next file.
        if (ui.drive_failed())
            break;
    }
    ui.set_file("");
    if (!image->save())
        failed = true;
    return failed ? EXIT_FAILED : EXIT_DONE;
}
