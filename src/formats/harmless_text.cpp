// Text made harmless for a terminal.
#include "formats/harmless_text.h"

#include <cstdint>
#include <cstdio>

namespace {

// The length of the UTF-8 character that starts text[at], from 2 to 4;
// 0 when none starts there or it is a C1 control (U+0080 to U+009F).
size_t character_at(std::string_view text, size_t at)
{
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[at + k]); };
    const uint8_t lead = byte(0);
    size_t n;
    uint8_t low = 0x80, high = 0xBF; // the second byte's bounds
    if (lead >= 0xC2 && lead <= 0xDF)
        n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    if (at + n > text.size() || byte(1) < low || byte(1) > high)
        return 0;
    for (size_t k = 2; k < n; ++k)
        if (byte(k) < 0x80 || byte(k) > 0xBF)
            return 0;
    return lead == 0xC2 && byte(1) <= 0x9F ? 0 : n;
}

} // namespace

std::string harmless(std::string_view text, std::string_view kept)
{
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const auto c = static_cast<uint8_t>(text[at]);
        if ((c >= 0x20 && c < 0x7F) || (c < 0x20 && kept.find(static_cast<char>(c)) != std::string_view::npos)) {
            out += static_cast<char>(c);
            ++at;
            continue;
        }
        if (c >= 0x80) {
            if (const size_t n = character_at(text, at)) {
                out.append(text.substr(at, n));
                at += n;
                continue;
            }
        }
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\x%02x", c);
        out += escape;
        ++at;
    }
    return out;
}
