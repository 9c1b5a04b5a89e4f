// The two-list file selection screen: the directory's suitable entries on
// the left, the chosen ones on the right, moved with the arrows and Enter.
#include <memory>
#include <new>

#include "catalogue/catalogue.h"
#include "platform/console.h"

namespace {

// Whether the directory entry at `e` is offered to the caller.
bool offered(const uint8_t *e, uint8_t caller)
{
    // A zero type byte means the entry is not in use, and that test takes the whole byte; the kind
    // is compared under KIND_MASK, so bits outside the mask don't keep a file off the list.
    uint8_t type = e[entry::TYPE];
    switch (caller) {
    case SELECT_TO_PC: {
        uint8_t kind = type & KIND_MASK;
        return type != 0 && (kind == KIND_BASIC || kind == KIND_CODE || kind == KIND_SNAP48 ||
                             kind == KIND_SNAP128 || kind == KIND_OPENTYPE);
    }
    case SELECT_UNDELETE:
        // An erased file keeps its name, so the first name byte tells it from a slot that is
        // simply empty.
        return type == 0 && e[entry::NAME] != 0;
    default:
        return type != 0;
    }
}

// Copies everything the screen needs out of the entry, because `e` points into the volume's buffer
// and the next load_sector replaces what is there.
void fill_info(file_info &info, const uint8_t *e, unsigned number)
{
    info.filenumber = static_cast<uint16_t>(number);
    info.filetype = e[entry::TYPE];
    for (int i = 0; i < entry::NAME_LEN; ++i)
        info.filename[i] = static_cast<char>(e[entry::NAME + i]);
    info.filename[entry::NAME_LEN] = 0;
    info.start = get16(e + entry::START);
    // An opentype length can exceed 16 bits, so it has its own reader; the other kinds use the
    // 16-bit length field.
    info.length = (e[entry::TYPE] & KIND_MASK) == KIND_OPENTYPE ? opentype_length(e) : get16(e + entry::LENGTH);
    info.auto_run = get16(e + entry::AUTO_RUN);
}

// Takes record `pos` out of list `from` (closing the gap) and appends it
// to list `to`.
void move_record(file_info *from, int &from_size, int pos, file_info *to, int &to_size)
{
    // The copy must come before the loop, which overwrites from[pos]. The two lists must be
    // different arrays, and `to` needs a free slot.
    to[to_size++] = from[pos];
    for (int i = pos; i < from_size - 1; ++i)
        from[i] = from[i + 1];
    --from_size;
}

} // namespace

void show_array(const file_info *info, int pos, int x_pos, int size)
{
    // Picks the first record of a 20-row window that keeps `pos` in view. With size 50, pos 20
    // gives start 10, while pos 45 is within 10 of the end and gives 30, the last full page. A
    // negative start, from a short list or an early pos, becomes 0.
    int start = size - pos < 10 ? size - 20 : pos - 10;
    if (start < 0)
        start = 0;
    // All 20 rows are written each time, blank ones included, so a list that has shrunk leaves no
    // old lines behind.
    for (int row = 1; row <= 20; ++row) {
        int i = start + row - 1;
        gotoxy(x_pos + 1, row + 3);
        if (i >= size) {
            cprintf("%40s\n", "");
            continue;
        }
        const file_info &f = info[i];
        cprintf("%c%2d %10s %s", i == pos ? '>' : ' ', f.filenumber, f.filename, file_type(f.filetype & KIND_MASK));
        switch (f.filetype & KIND_MASK) {
        case KIND_BASIC:
            if (f.auto_run > 9999)
                cputs("            \n");
            else
                cprintf("Line %-4u   \n", f.auto_run);
            break;
        case KIND_CODE:
            if (f.start == 0)
                cputs("             \n");
            else
                cprintf("%5u,%-5u  \n", f.start, static_cast<unsigned>(f.length & 0xFFFF));
            break;
        case KIND_OPENTYPE:
            cprintf(" %-6lu   \n", static_cast<unsigned long>(f.length));
            break;
        default:
            cputs("   \n");
        }
    }
}

std::unique_ptr<file_info[]> reserve_selection_list(const Geometry &g)
{
    // One slot for each directory entry, enough to hold every file at once. The result is null
    // when memory runs out, after the user has been told.
    std::unique_ptr<file_info[]> list(new (std::nothrow) file_info[g.entries()]);
    if (!list) {
        cputs("Insufficient memory for this function.\nPress any key.");
        getch();
    }
    return list;
}

// Returns how many records were put in `to_data`, which needs room for every file offered, since
// all may be chosen. 0 stands for a failure, an empty list and an empty choice alike.
int select_files(Volume &v, file_info *to_data, uint8_t caller)
{
    clrscr();
    std::unique_ptr<file_info[]> left = reserve_selection_list(v.geo);
    if (!left)
        return 0;

    // The ten backspaces step back over "% complete", leaving the cursor just behind the
    // three-digit figure that the loop rewrites.
    cprintf("Reading %sdisk information :   0%% complete\b\b\b\b\b\b\b\b\b\b", caller == SELECT_ERASE ? "" : "source ");
    int left_size = 0;
    for (int t = 0; t < v.geo.dir_size; ++t)
        for (int s = 1; s <= 10; ++s) {
            if (v.load_sector(static_cast<uint8_t>(t), static_cast<uint8_t>(s)))
                return 0;
            // With 4 directory tracks, t = 2 and s = 6 give 25 * 10 / 4 = 62. The last sector
            // gives only 97, hence the 100 printed after the loop.
            cprintf("\b\b\b%3d", ((t * 10 + s - 1) * 10) / v.geo.dir_size);
            for (int half = 0; half < 2; ++half) {
                const uint8_t *e = v.buffer + half * entry::SIZE;
                if (offered(e, caller))
                    fill_info(left[left_size++], e, static_cast<unsigned>(t * ENTRIES_PER_TRACK + 2 * s - 1 + half));
            }
        }
    cputs("\b\b\b100\n");
    if (left_size == 0) {
        cputs("No files were found!\nPress any key.");
        getch();
        return 0;
    }

    static const char *const titles[5][2] = {
        {"Files on disc:", "Files to delete:"}, {"Source files:", "Files to copy:"},
        {"Source files:", "Files to copy:"},    {"Source files:", "Files to copy:"},
        {"Erased files:", "Files to undelete:"},
    };
    // The caller's value is the row number, so the rows must follow the order of the SELECT_
    // constants.
    const char *const *title = titles[caller < 5 ? caller : int{SELECT_PACK}];
    clrscr();
    cputs("Select files using cursor keys to move arrow, Enter to select/deselect and X to\n"
          "continue when you are done.\n");
    cputs(title[0]);
    gotoxy(40, 3);
    cputs(title[1]);
    show_array(left.get(), 0, 0, left_size);

    int right_size = 0;
    bool on_left = true;
    // `pos` belongs to the active list, which is never empty while keys are read; the other list
    // is drawn with -1 and so shows no arrow.
    int pos = 0;
    auto redraw_both = [&] {
        show_array(left.get(), on_left ? pos : -1, 0, left_size);
        show_array(to_data, on_left ? -1 : pos, 39, right_size);
    };
    auto redraw_active = [&] {
        if (on_left)
            show_array(left.get(), pos, 0, left_size);
        else
            show_array(to_data, pos, 39, right_size);
    };

    for (;;) {
        uint16_t key = get_key();
        int active_size = on_left ? left_size : right_size;
        if (key == KEY_CODE_UP) {
            if (pos > 0) {
                --pos;
                redraw_active();
            }
        } else if (key == KEY_CODE_DOWN) {
            if (pos < active_size - 1) {
                ++pos;
                redraw_active();
            }
        } else if (key == KEY_CODE_LEFT) {
            if (!on_left && left_size > 0) {
                on_left = true;
                pos = 0;
                redraw_both();
            }
        } else if (key == KEY_CODE_RIGHT) {
            if (on_left && right_size > 0) {
                on_left = false;
                pos = 0;
                redraw_both();
            }
        } else if ((key & 0xFF) == '\r') {
            // Must be worked out before the move, while active_size still matches the list.
            bool was_last = pos == active_size - 1;
            if (on_left)
                move_record(left.get(), left_size, pos, to_data, right_size);
            else
                move_record(to_data, right_size, pos, left.get(), left_size);
            // An emptied list hands the arrow to the other, which holds at least the record just
            // moved. Otherwise `pos` stays and now marks the record that slid into the gap, unless
            // the last one went: pos 2 of 3 becomes 1 of 2.
            if ((on_left ? left_size : right_size) == 0) {
                on_left = !on_left;
                pos = 0;
            } else if (was_last) {
                --pos;
            }
            redraw_both();
        } else if ((key & 0xFF) == 'X' || (key & 0xFF) == 'x') {
            // The chosen records stand in the order they were picked, not in directory order.
            return right_size;
        }
    }
}
