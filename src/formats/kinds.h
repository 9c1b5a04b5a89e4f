// The kinds table: each +D/DISCiPLE file type with its names and rules, and
// the kinds of PC file a copy to the disk tells apart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/layout.h"

// The PC forms a file of the disk can be copied in.
enum class PcForm : uint8_t { Raw, Text, Listing, Basic, Astrum, Z80, Sna, Png };
constexpr unsigned form_bit(PcForm f) { return 1u << static_cast<unsigned>(f); }

// One file type (the type byte's low five bits).
struct KindRow {
    uint8_t kind;
    const char *menu_name; // as the menus' type column shows it
    const char *word;      // as the commands name it
    bool header;           // the data start with the 9-byte file header
    unsigned forms;        // the PC forms it can be copied in (form_bit)
    PcForm usual_form;     // the form it is copied in unless told otherwise
                           // (a kind without it in `forms` has none)
    bool tape;             // a tape can hold it (opentype as code)
};

// The row of a type byte; a kind past the table has a row of its own
// ("What?", "typeN", no header, no PC form, not for a tape).
const KindRow &kind_row(uint8_t type);
// The menus' name of a type, padded as the type column shows it.
inline const char *file_type(int type) { return kind_row(static_cast<uint8_t>(type)).menu_name; }
// Whether files of a kind start with the 9-byte header.
inline bool kind_has_header(uint8_t type) { return kind_row(type).header; }
// Whether a kind has a PC form other than a picture of its screen: the
// kinds a copy to the PC offers.
bool has_pc_form(uint8_t type);
// The word of a type ("typeN" past the table), and the type a word names
// (0 when none: "erased" is not a type to ask for).
std::string type_word(uint8_t type);
uint8_t type_of_word(const std::string &word);

// A PC form's word ("raw", "z80", ...), and the extension its files take
// (".BAS", ".Z80", ".SNA", ".png"; "" for forms that keep the name).
const char *form_word(PcForm form);
const char *form_extension(PcForm form);
// The form a word names; false when none.
bool form_of_word(const std::string &word, PcForm &form);

// What a PC file is, for a copy onto the disk.
enum class PcKind : uint8_t {
    Data,      // anything else: code, opentype or text, as the user says
    BasicText, // a BASIC program as text (.BAS)
    Z80,       // a .Z80 snapshot
    Sna,       // a .SNA snapshot
    Tap,       // a .TAP tape
    Tzx,       // a .TZX tape
    Screen,    // a SCREEN$ (.SCR of 6912 bytes): code at 16384
};
// identify: a PC file's kind by its name's extension (letters in any
// case); `length` (its size in bytes) tells a snapshot's form where the
// name does not, and a .SCR of another length than a screen's is data.
PcKind identify(std::string_view name, uint64_t length);
// A file taken as a snapshot whatever its name: .SNA by its extension,
// .Z80 by its; otherwise a .SNA when it has one of a .SNA's lengths (48K,
// and 128K with five or six more banks), which a .Z80 has only by chance.
PcKind snapshot_kind(std::string_view name, uint64_t length);
inline bool is_snapshot(PcKind k) { return k == PcKind::Z80 || k == PcKind::Sna; }
inline bool is_tape(PcKind k) { return k == PcKind::Tap || k == PcKind::Tzx; }

// The extension of the last part of a path, lower-cased, with its dot;
// "" when it has none.
std::string lower_extension(std::string_view path);
// Whether a lower-cased extension is that of a PC form or PC kind: one a
// name given for another form gives way to.
bool names_a_form(std::string_view extension);
