/*
 * Pins how a data error renders its file, path and message as one line of text while its accessors
 * hand back the unescaped parts.
 */
#include "engine/data_error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DataErrorTest, TextIsOneLineWithEscapedDataAndThePartsStayRaw) {
    // The explicit length 6 keeps the embedded NUL, where a bare literal would end after "ma".
    const std::string key("ma\0xHp", 6);
    const engine::DataError e("Scenes/a\nb.scene.json", engine::JsonPath().Key("nodes").Index(0).Key(key),
                              "unknown field '" + key + "'");
    EXPECT_EQ(std::string(e.what()),
              "Scenes/a\\nb.scene.json: /nodes/0/ma\\x00xHp: unknown field 'ma\\x00xHp'");
    EXPECT_EQ(e.path(), "/nodes/0/" + key);
    EXPECT_EQ(e.message(), "unknown field '" + key + "'");
    EXPECT_EQ(std::string(engine::DataError("f", "", "bad").what()), "f: /: bad");
}

}  // namespace
