// Utilities item 3: the disk map, the erased files chosen, and the type letter dialog for each.
#include "menus/utils.h"

#include "menus/menu_interaction.h"
#include "menus/prompts.h"
#include "menus/select_files.h"
#include "ops/undelete.h"
#include "console/console.h"

namespace {

// The type letters of the dialog: letter i gives type byte i + 1; the
// first four must agree with the file header kept in the entry. K is
// taken like the others, since the menu offers it.
constexpr const char *TYPE_LETTERS = "ABCDEFGHIJKX";
constexpr const char *HEADER_WORDS[] = {"BASIC", "Number array", "String array", "Code"};

void corrupt(const file_info &f)
{
    cprintf("'%s' is corrupt.            \nPress any key.\n", f.filename);
    getch();
}

// The checks of one chosen file, then its type asked and given (counted
// in `restored` when it is). False when a disk error (told) ends the
// command.
bool undelete_file(Volume &v, const file_info &f, unsigned &restored)
{
    clrscr();
    cprintf("Attempting to undelete '%s'\n", f.filename);
    ErasedFileCheck check =
        check_erased_file(v, f.filenumber, [&] { cprintf("\nChecking sectors in '%s'...\n", f.filename); });
    switch (check) {
    case ErasedFileCheck::EntryUnread:
        return false;
    case ErasedFileCheck::Overwritten:
        cprintf("\nAnother file has overwritten data from '%s'\nPress any key.\n", f.filename);
        getch();
        return true;
    case ErasedFileCheck::Corrupt:
        corrupt(f);
        return true;
    case ErasedFileCheck::ChainUnread: // told by the reader; the file stays erased
        return true;
    case ErasedFileCheck::Sound:
        break;
    }
    cprintf("\n\nEnter filetype for '%s':\n", f.filename);
    cputs("A) BASIC\nB) Numeric Array\nC) String Array\nD)Code\nE)48K Snapshot\n");
    cputs("F) Microdrive\nG) Screen$\nH) Special\nI) 128K Snapshot\n");
    cputs("J) Opentype\nK) Execute\nX) Leave erased\n");
    int key = menu_key(TYPE_LETTERS);
    if (key == 'X')
        return true;
    int letter = key - 'A';
    switch (restore_file(v, f.filenumber, static_cast<uint8_t>(letter + 1))) {
    case RestoreResult::Failed:
        return false;
    case RestoreResult::NotThatType:
        cprintf("'%s' is not a %s file!\nPress any key\n", f.filename, HEADER_WORDS[letter]);
        getch();
        return true;
    case RestoreResult::Restored:
        cprintf("'%s' has been un-errased.\n", f.filename);
        ++restored;
        return true;
    }
    return true;
}

} // namespace

void un_delete(Volume &v)
{
    clrscr();
    auto list = reserve_selection_list(v.geo);
    if (!list)
        return;
    cputs("Reading disk sector allocation:   0%\b");
    if (build_disk_map(v, progress_figure))
        return;
    int chosen = select_files(v, list.get(), SELECT_UNDELETE);
    if (chosen == 0)
        return;
    unsigned restored = 0;
    for (int i = 0; i < chosen; ++i)
        if (!undelete_file(v, list[i], restored))
            break;
    tell_done(restored, "undeleted");
}
