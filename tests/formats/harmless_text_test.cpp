// Text made harmless for a terminal: control bytes and bytes that are no character as escapes.
#include <gtest/gtest.h>

#include <string>

#include "formats/harmless_text.h"

namespace {

TEST(HarmlessText, ControlBytesAndBytesOfNoCharacterBecomeEscapes)
{
    const struct {
        std::string text, shown;
    } cases[] = {
        {"plain name 1", "plain name 1"},
        {"\x1b[2Jgone", "\\x1b[2Jgone"},
        {std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
        {"\r\n\b\a\t", "\\x0d\\x0a\\x08\\x07\\x09"},
        // UTF-8 characters stay; a lone or cut byte from 0x80 does not.
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"\xe9t\xe9", "\\xe9t\\xe9"},
        {"\x9b" "2J", "\\x9b2J"},
        {"end\xe2\x82", "end\\xe2\\x82"},
        // A C1 control in UTF-8, an overlong form and a surrogate.
        {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},
        {"\xc0\xaf\xe0\x80\xaf", "\\xc0\\xaf\\xe0\\x80\\xaf"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(harmless(c.text), c.shown);
    }
    // The bytes asked to be kept stay, the others do not.
    EXPECT_EQ(harmless("a\nb\x1b\bc", "\n\b"), "a\nb\\x1b\bc");
}

} // namespace
