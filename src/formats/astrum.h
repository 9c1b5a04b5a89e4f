// Code and opentype data as PC files and back: raw, text or Astrum source.
#pragma once

#include <cstdint>

#include "core/byte_stream.h"

// The form of the PC side: text turns line ends (0x0D on the Spectrum,
// 0x0A or CR LF on the PC); Astrum turns the field separators too (a tab
// on the PC, a space on the Spectrum).
struct CodeForm {
    bool text = false;
    bool astrum = false;
};

enum class CodeResult { Done, Source, Sink };

// copy_code, the way out: `length` bytes of the Spectrum's. Text makes
// each 0x0D a 0x0A; Astrum makes the first two spaces of a line tabs (none
// in a line that starts with ';') and ends the copy at an empty line, which
// it can only meet while text is off. Source: the data gave no byte where
// one was needed.
CodeResult copy_code(ByteSource &code, uint32_t length, ByteSink &pc, CodeForm form);

// copy_data, the way in: the PC's bytes until `pc` ends or `size` of them
// are read. Text drops CR and makes LF the Spectrum's 0x0D.
// Astrum makes the first two tabs of a line spaces and folds runs of
// spaces, both only up to the line's second tab or a ';' met before any;
// with text it also gives an empty line one space (not at the very
// start). Astrum ends the data with an empty line. Never Source: the end
// of the input is its end.
CodeResult copy_data(ByteSource &pc, uint32_t size, ByteSink &code, CodeForm form);
