/*
 * Runs a table of texts through the escaping function and its companion check, which must report
 * true exactly where escaping changes the text.
 */
#include "engine/text_escape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextEscapeTest, ControlBytesBecomeEscapesAndTheRestStays) {
    struct Case {
        std::string text;
        const char* shown;
    };
    // The explicit length 3 keeps the zero byte, where a plain literal would end the string after
    // "a".
    const Case cases[] = {
        {"plain", "plain"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"line\nbreak\r\ttab", "line\\nbreak\\r\\ttab"},
        {"\x1b[31mred", "\\x1B[31mred"},
        {"del\x7f", "del\\x7F"},
        {"caf\xc3\xa9 \\ \"q\"", "caf\xc3\xa9 \\ \"q\""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::EscapeControlBytes(c.text), c.shown);
        EXPECT_EQ(engine::HasControlBytes(c.text), c.text != c.shown);
    }
}

}  // namespace
