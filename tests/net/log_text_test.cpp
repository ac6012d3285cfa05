/*
 * Runs a table of texts through EscapeLogText and compares the exact result: control bytes and
 * bytes that are not valid UTF-8 become \x plus two uppercase hex digits, and valid text passes
 * unchanged.
 */
#include "net/log_text.h"

#include <gtest/gtest.h>

#include <string>

namespace client::Net {
namespace {

TEST(EscapeLogText, ControlBytesAndBrokenUtf8AreQuotedValidTextIsKept) {
    // The entry with a zero byte gives its length, 3, because a plain literal would end at that
    // byte.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain text: 10.0.0.1:7000", "plain text: 10.0.0.1:7000"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\tnew\nline\r", "tab\\x09new\\x0Aline\\x0D"},
        {"\x1B[2J\x7F", "\\x1B[2J\\x7F"},
        {"\xE5\xB0\x8F\xE6\x98\x8E", "\xE5\xB0\x8F\xE6\x98\x8E"},    // two Chinese characters
        {"\xC3\xA9 \xF0\x9F\x98\x80", "\xC3\xA9 \xF0\x9F\x98\x80"},  // two- and four-byte forms
        {"\xFF\xFE", "\\xFF\\xFE"},
        {"\xE5\xB0", "\\xE5\\xB0"},                    // cut sequence
        {"\xC0\xAF", "\\xC0\\xAF"},                    // overlong '/'
        {"\xE0\x80\xAF", "\\xE0\\x80\\xAF"},           // overlong three-byte form
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // surrogate
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // beyond U+10FFFF
        {"\x80x", "\\x80x"},                           // stray continuation byte
        {"back\\slash", "back\\slash"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeLogText(c.in), c.out) << c.out;
        // This works because escapes are plain ASCII and a backslash is itself left alone, so the
        // second pass finds nothing to quote.
        EXPECT_EQ(EscapeLogText(EscapeLogText(c.in)), c.out) << "escaping twice changes nothing: " << c.out;
    }
}

}  // namespace
}  // namespace client::Net
