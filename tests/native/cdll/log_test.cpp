// What the library logs: every text reaches the sink, escaped.
#include "native/cdll/detail/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native/cdll/cdll.h"

namespace {

// Feeds hostile text through the log sink and the escaper; the lines are kept in a global because
// a plain function pointer cannot capture.
std::vector<std::string> g_lines;

TEST(CdllLogTest, AddressesFromCallersAreEscapedInTheLog) {
    g_lines.clear();
    registerLog([](const char* text) { g_lines.emplace_back(text); });
    const CdllTcpHandlers none{};
    CdllTcp* tcp = CdllTcpCreate(&none);
    EXPECT_FALSE(CdllTcpConnect(tcp, "evil\n\x1B[2J\xFFhost", 80, 1000, 4096));
    CdllTcpDestroy(tcp);
    // The sink is removed before the first assertion that can return early, so later tests never
    // write here.
    registerLog(nullptr);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0], "tcp connect: bad address evil\\x0A\\x1B[2J\\xFFhost");
}

// Malformed sequences are escaped byte by byte: a cut character (E5 B0), an overlong slash (C0 AF)
// and a surrogate (ED A0 80).
TEST(CdllLogTest, EscapeKeepsValidUtf8) {
    const struct {
        std::string in, out;
    } cases[] = {
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x7F\x01", "\\x7F\\x01"},
        {"\xE5\xB0\x8F ok", "\xE5\xB0\x8F ok"},
        {"\xE5\xB0", "\\xE5\\xB0"},
        {"\xC0\xAF\xED\xA0\x80", "\\xC0\\xAF\\xED\\xA0\\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(cdll::EscapeText(c.in), c.out) << c.out;
}

}  // namespace
