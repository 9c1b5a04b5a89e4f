// Text made harmless for a terminal: bytes that would move or reset it shown as escapes.
#pragma once

#include <string>
#include <string_view>

// `text` as a terminal may be given it: each control byte (below 0x20,
// but those in `kept`, and 0x7F) and each byte from 0x80 that is not part
// of a UTF-8 character, or is part of a C1 control's, as "\xHH" (two
// lower-case hex digits). A +D name is bytes: ESC [ 2 J in one would clear
// the screen, a lone 0x9B start a control sequence on some terminals.
std::string harmless(std::string_view text, std::string_view kept = {});
