// The kinds table and the rules read from it.
#include "formats/kinds.h"

#include <strings.h>

#include <cctype>

#include "formats/screen_png.h"
#include "formats/sna.h"

namespace {

constexpr unsigned CODE_FORMS = form_bit(PcForm::Raw) | form_bit(PcForm::Text) | form_bit(PcForm::Astrum);
// Kept out of CODE_FORMS so that has_pc_form can mask the picture form off by itself.
constexpr unsigned PNG = form_bit(PcForm::Png);

// A row's position is its kind number: kind_row and type_word index by the masked type byte and
// don't look at the `kind` field. A row inserted or moved out of order would give the rows after
// it to the wrong types.
const KindRow KINDS[] = {
    {KIND_FREE, "Errased        ", "erased", false, 0, PcForm::Raw, false},
    {KIND_BASIC, "Basic ", "basic", true, form_bit(PcForm::Basic) | form_bit(PcForm::Listing), PcForm::Basic, true},
    {KIND_NUMBER_ARRAY, "Numeric Array  ", "numbers", true, 0, PcForm::Raw, true},
    {KIND_STRING_ARRAY, "String Array   ", "strings", true, 0, PcForm::Raw, true},
    {KIND_CODE, "Code ", "code", true, CODE_FORMS | PNG, PcForm::Raw, true},
    {KIND_SNAP48, "48K Snapshot   ", "snap48", false, form_bit(PcForm::Z80) | form_bit(PcForm::Sna) | PNG,
     PcForm::Z80, false},
    {KIND_MICRODRIVE, "Microdrive     ", "microdrive", false, 0, PcForm::Raw, false},
    {KIND_SCREEN, "Screen Snapshot", "screen", false, PNG, PcForm::Raw, false},
    {KIND_SPECIAL, "Special        ", "special", false, 0, PcForm::Raw, false},
    {KIND_SNAP128, "128K Snapshot  ", "snap128", false, form_bit(PcForm::Z80) | PNG, PcForm::Z80, false},
    {KIND_OPENTYPE, "Opentype", "opentype", false, CODE_FORMS, PcForm::Raw, true},
    {KIND_EXECUTE, "Execute        ", "execute", false, 0, PcForm::Raw, false},
    {KIND_SUBDIRECTORY, "Subdirectory   ", "subdir", false, 0, PcForm::Raw, false},
    {KIND_CREATE, "Create         ", "create", false, 0, PcForm::Raw, false},
};
constexpr unsigned KIND_COUNT = sizeof KINDS / sizeof *KINDS;
const KindRow UNKNOWN = {0, "What?          ", "", false, 0, PcForm::Raw, false};

struct FormRow {
    PcForm form;
    const char *word;
    const char *extension;
};
// form_word and form_extension index this table by the enum's value, so the rows must stay in
// PcForm's order, with one for each form.
const FormRow FORMS[] = {
    {PcForm::Raw, "raw", ""},           {PcForm::Text, "text", ""}, {PcForm::Listing, "listing", ".BAS"},
    {PcForm::Basic, "basic", ".BAS"},
    {PcForm::Astrum, "astrum", ""},     {PcForm::Z80, "z80", ".Z80"}, {PcForm::Sna, "sna", ".SNA"},
    {PcForm::Png, "png", ".png"},
};

struct PcKindRow {
    const char *extension;
    PcKind kind;
};
// Extensions here must be lower case, since they are compared exactly with what lower_extension
// returns.
const PcKindRow PC_KINDS[] = {
    {".z80", PcKind::Z80}, {".sna", PcKind::Sna}, {".tap", PcKind::Tap}, {".tzx", PcKind::Tzx},
    {".bas", PcKind::BasicText}, {".scr", PcKind::Screen},
};

bool sna_length(uint64_t length)
{
    return length == sna::FILE_LEN || length == sna::FILE_LEN_128 || length == sna::FILE_LEN_128_LONG;
}

} // namespace

const KindRow &kind_row(uint8_t type)
{
    // Flag bits above the kind are dropped first, so 0x81 finds the same row as 1.
    const unsigned kind = type & KIND_MASK;
    return kind < KIND_COUNT ? KINDS[kind] : UNKNOWN;
}

// A kind whose only form is PNG, such as the screen snapshot, gives false; code keeps its raw,
// text and astrum bits and gives true.
bool has_pc_form(uint8_t type) { return (kind_row(type).forms & ~PNG) != 0; }

std::string type_word(uint8_t type)
{
    const unsigned kind = type & KIND_MASK;
    // The number is the masked one: type 20 gives "type20". UNKNOWN's own word is empty and is not
    // used here.
    return kind < KIND_COUNT ? KINDS[kind].word : "type" + std::to_string(kind);
}

uint8_t type_of_word(const std::string &word)
{
    // Starting at 1 leaves row 0 out, so a result of 0 can only mean no match. The "typeN" words
    // of type_word are not in the table and give 0 too.
    for (unsigned kind = 1; kind < KIND_COUNT; ++kind)
        if (strcasecmp(word.c_str(), KINDS[kind].word) == 0)
            return static_cast<uint8_t>(kind);
    return 0;
}

const char *form_word(PcForm form) { return FORMS[static_cast<unsigned>(form)].word; }
const char *form_extension(PcForm form) { return FORMS[static_cast<unsigned>(form)].extension; }

bool form_of_word(const std::string &word, PcForm &form)
{
    // Case matters here, unlike in type_of_word, and `form` is left as it was when nothing
    // matches.
    for (const FormRow &r : FORMS)
        if (word == r.word) {
            form = r.form;
            return true;
        }
    return false;
}

std::string lower_extension(std::string_view path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: "disk.d/game" has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return "";
    std::string ext(path.substr(dot));
    // The cast matters for bytes from 0x80: tolower is undefined for negative values other than
    // EOF.
    for (char &c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool names_a_form(std::string_view extension)
{
    // Forms that keep the name have "" as their extension, which an empty argument would otherwise
    // match below.
    if (extension.empty())
        return false;
    for (const PcKindRow &r : PC_KINDS)
        if (extension == r.extension)
            return true;
    // This table holds some extensions in upper case, hence the comparison without regard to case.
    for (const FormRow &f : FORMS)
        if (strcasecmp(std::string(extension).c_str(), f.extension) == 0)
            return true;
    return false;
}

PcKind identify(std::string_view name, uint64_t length)
{
    const std::string ext = lower_extension(name);
    // For .z80 and .sna names snapshot_kind decides by the same extension, so the length counts
    // only for .scr: 6912 bytes give Screen, 6911 give Data.
    for (const PcKindRow &r : PC_KINDS)
        if (ext == r.extension)
            return is_snapshot(r.kind)        ? snapshot_kind(name, length)
                   : r.kind == PcKind::Screen ? (length == screen::SIZE ? r.kind : PcKind::Data)
                                              : r.kind;
    return PcKind::Data;
}

PcKind snapshot_kind(std::string_view name, uint64_t length)
{
    const std::string ext = lower_extension(name);
    if (ext == ".sna")
        return PcKind::Sna;
    if (ext == ".z80")
        return PcKind::Z80;
    // Reached only when the name has neither extension. Z80 is the fallback for every other
    // length, so the result is always a snapshot kind, and the contents are not checked.
    return sna_length(length) ? PcKind::Sna : PcKind::Z80;
}
