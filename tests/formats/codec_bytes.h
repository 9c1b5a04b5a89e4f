// Test support for the text codecs: bytes as hexadecimal text and as text.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

// "00 0A f5" as bytes.
inline std::vector<uint8_t> hex(const std::string &text)
{
    std::vector<uint8_t> out;
    std::istringstream in(text);
    std::string pair;
    while (in >> pair)
        out.push_back(static_cast<uint8_t>(std::stoul(pair, nullptr, 16)));
    return out;
}

inline std::vector<uint8_t> bytes_of(const std::string &s) { return {s.begin(), s.end()}; }
inline std::string text_of(const std::vector<uint8_t> &b) { return {b.begin(), b.end()}; }
