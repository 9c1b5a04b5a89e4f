// The export of one file of the disk in a PC form: the bytes of its PC
// file, into a sink or into memory.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/files.h"
#include "formats/astrum.h"
#include "formats/kinds.h"
#include "core/byte_stream.h"
#include "ops/snapshot_export.h"

// How a file goes out: its PC form, and for code and opentype (Raw, Text,
// Astrum) how the text is turned.
struct ExportForm {
    PcForm form = PcForm::Raw;
    CodeForm code;
};
// The form of a PC form's word: Text and Astrum turn what their names say.
inline ExportForm export_form(PcForm f) { return {f, {f == PcForm::Text || f == PcForm::Astrum, f == PcForm::Astrum}}; }

// export_file: the file `e` in `form` into `out`, as the PC file holds it:
// a BASIC program (its variables left out) as zmakebas's text (Basic) or
// the menus' listing (Listing), code and
// opentype data raw or turned, a snapshot as .Z80 or .SNA, a screen as
// PNG. `figure` gets the share done after each further sector read.
ExportResult export_file(Volume &v, const FileEntry &e, const ExportForm &form, ByteSink &out,
                         const std::function<void(unsigned)> &figure = {});
// The same into memory.
ExportResult export_file(Volume &v, const FileEntry &e, const ExportForm &form, std::vector<uint8_t> &bytes,
                         const std::function<void(unsigned)> &figure = {});
