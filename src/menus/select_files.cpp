// The two-list file selection screen: the offered entries left, the chosen ones right.
#include "menus/select_files.h"

#include <cstdio>
#include <new>

#include "formats/kinds.h"
#include "menus/menu_interaction.h"
#include "menus/session.h"
#include "menus/type_column.h"
#include "console/console.h"

namespace {

// The rows of a list's window.
constexpr int LIST_ROWS = 20;

// Takes record `pos` out of list `from` (closing the gap) and appends it
// to list `to`.
void move_record(file_info *from, int &from_size, int pos, file_info *to, int &to_size)
{
    // Copied before the gap closes, since the loop overwrites from[pos]. Taking position 1 out of
    // A B C D leaves A C D, in their old order, with B last in `to`. `pos` must be a valid index
    // and `to` must have room.
    to[to_size++] = from[pos];
    for (int i = pos; i < from_size - 1; ++i)
        from[i] = from[i + 1];
    --from_size;
}

} // namespace

const std::string &RowTexts::of(const file_info &f, char marker)
{
    // Growing the vector can move the strings, so a reference returned earlier must not be used
    // after a later call.
    if (f.filenumber >= texts.size())
        texts.resize(f.filenumber + 1u);
    std::string &text = texts[f.filenumber];
    // Empty means not made yet. A finished row holds at least the marker and the newline, so it is
    // built once, and later changes to the record would not show.
    if (text.empty()) {
        char head[64];
        // The leading space reserves byte 0 for the marker written below.
        std::snprintf(head, sizeof head, " %2d %10s %s", f.filenumber, f.filename, file_type(f.filetype & KIND_MASK));
        text = head + type_column(f, f.start != 0) + "\n";
    }
    text[0] = marker;
    return text;
}

void show_array(const file_info *info, int pos, int x_pos, int size, RowTexts &rows)
{
    static const std::string blank_row = std::string(40, ' ') + "\n";
    // Keeps the marked record on the window's eleventh row until the list's end comes into view.
    // With 50 records, pos 25 starts at 15, pos 45 starts at 30 (the last 20) and pos 3 gives -7,
    // raised to 0. A pos of -1 ends at 0 too, so an unmarked list shows its top.
    int start = size - pos < 10 ? size - 20 : pos - 10;
    if (start < 0)
        start = 0;
    for (int row = 1; row <= LIST_ROWS; ++row) {
        int i = start + row - 1;
        gotoxy(x_pos + 1, row + 3);
        // Rows past the end are blanked, or a list that has just lost a record would leave its old
        // last row on the screen.
        if (i >= size) {
            console().write(blank_row.data(), blank_row.size());
            continue;
        }
        const std::string &text = rows.of(info[i], i == pos ? '>' : ' ');
        console().write(text.data(), text.size());
    }
}

std::unique_ptr<file_info[]> reserve_selection_list(const Geometry &g)
{
    // The nothrow form gives null when memory is short, which the test below relies on; a plain
    // new would throw past the message.
    std::unique_ptr<file_info[]> list(new (std::nothrow) file_info[g.entries()]);
    if (!list) {
        cputs("Insufficient memory for this function.\nPress any key.");
        getch();
    }
    return list;
}

ChosenFiles choose_files(Volume &v, uint8_t caller)
{
    ChosenFiles chosen;
    chosen.list = reserve_selection_list(v.geo);
    if (!chosen.list)
        return chosen;
    chosen.count = select_files(v, chosen.list.get(), caller);
    // With nothing chosen the screen is left as it is, and a count of 0 tells the caller to stop.
    if (chosen.count > 0)
        clrscr();
    return chosen;
}

void copy_chosen_files(Session &s, uint8_t caller, void (*copy)(Session &, ChosenFiles &, CopyTally &))
{
    ChosenFiles chosen = choose_files(s.vol, caller);
    if (chosen.count == 0)
        return;
    CopyTally tally;
    copy(s, chosen, tally);
    tell_tally(tally);
}

int select_files(Volume &v, file_info *to_data, uint8_t caller)
{
    clrscr();
    std::unique_ptr<file_info[]> left = reserve_selection_list(v.geo);
    if (!left)
        return 0;

    // The ten backspaces step back over "% complete", leaving the cursor just after the
    // three-character figure, where progress_figure takes over.
    cprintf("Reading %sdisk information :   0%% complete\b\b\b\b\b\b\b\b\b\b", caller == SELECT_ERASE ? "" : "source ");
    int left_size = 0;
    if (read_offered(v, caller, left.get(), left_size, progress_figure))
        return 0;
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
    // A caller value past the table's five rows takes the packing titles instead of reading beyond
    // the array.
    const char *const *title = titles[caller < 5 ? caller : int{SELECT_PACK}];
    clrscr();
    cputs("Select files using cursor keys to move arrow, Enter to select/deselect and X to\n"
          "continue when you are done.\n");
    cputs(title[0]);
    gotoxy(40, 3);
    cputs(title[1]);
    // One cache serves both lists: rows are kept by entry number, so a record that changes sides
    // keeps its text.
    RowTexts rows;
    show_array(left.get(), 0, 0, left_size, rows);

    int right_size = 0;
    bool on_left = true;
    // `pos` indexes the active list, whichever side that is. The active list is never empty while
    // keys are read: left_size is above 0 here, and each branch that moves records or changes
    // sides keeps it so.
    int pos = 0;
    auto redraw_both = [&] {
        // The inactive list gets -1, so a single arrow shows across the two lists.
        show_array(left.get(), on_left ? pos : -1, 0, left_size, rows);
        show_array(to_data, on_left ? -1 : pos, 39, right_size, rows);
    };
    auto redraw_active = [&] {
        if (on_left)
            show_array(left.get(), pos, 0, left_size, rows);
        else
            show_array(to_data, pos, 39, right_size, rows);
    };

    // The cursor put on record `to` of the active list, kept inside it.
    auto move_to = [&](int to) {
        // `last` is at least 0 because the active list is not empty. A PgDn from 35 in a list of
        // 40 asks for 55 and lands on 39; a move that changes nothing draws nothing.
        int last = (on_left ? left_size : right_size) - 1;
        to = to < 0 ? 0 : to > last ? last : to;
        if (to != pos) {
            pos = to;
            redraw_active();
        }
    };

    KeyHelp help("Up, Down moves the arrow; PgUp, PgDn a window; Home, End\n"
                 "        to the first or the last file\n"
                 "Left, Right to the other list\n"
                 "Enter   moves the file to the other list\n"
                 "*       chooses every file\n"
                 "X       goes on with the files chosen\n"
                 "Escape  leaves the command\n");
    for (;;) {
        uint16_t key = get_key();
        int active_size = on_left ? left_size : right_size;
        if (key == KEY_CODE_UP) {
            move_to(pos - 1);
        } else if (key == KEY_CODE_DOWN) {
            move_to(pos + 1);
        } else if (key == KEY_CODE_PAGE_UP) {
            move_to(pos - LIST_ROWS);
        } else if (key == KEY_CODE_PAGE_DOWN) {
            move_to(pos + LIST_ROWS);
        } else if (key == KEY_CODE_HOME) {
            move_to(0);
        } else if (key == KEY_CODE_END) {
            move_to(active_size - 1);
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
            // Worked out before the move, while active_size still matches the list. After taking
            // the last of 5 records, pos 4 would be past the end and steps back to 3; otherwise
            // pos already stands on the record that closed the gap.
            bool was_last = pos == active_size - 1;
            if (on_left)
                move_record(left.get(), left_size, pos, to_data, right_size);
            else
                move_record(to_data, right_size, pos, left.get(), left_size);
            // The other list has just received this record, so it is safe to make it the active
            // one.
            if ((on_left ? left_size : right_size) == 0) {
                on_left = !on_left;
                pos = 0;
            } else if (was_last) {
                --pos;
            }
            redraw_both();
        } else if ((key & 0xFF) == '*') {
            // Every file offered is chosen, after those chosen already.
            if (left_size > 0) {
                // Taking record 0 each time appends the files in the order they were offered.
                while (left_size > 0)
                    move_record(left.get(), left_size, 0, to_data, right_size);
                on_left = false;
                pos = 0;
                redraw_both();
            }
        } else if (key == KEY_CODE_ESCAPE) {
            // to_data may already hold records; callers go by the count, so 0 discards them.
            return 0;
        } else if ((key & 0xFF) == 'X' || (key & 0xFF) == 'x') {
            // May be 0 as well, which callers treat like Escape.
            return right_size;
        }
    }
}
