/*
 * Checks that enum values map to their declared names and that a value without a name throws.
 */
#include "core/enum_name_table.h"
#include "engine/exception.h"

#include <gtest/gtest.h>

namespace testenums {
// Value 1 is a gap and 3 has two names, so a range check is not enough and declaration order
// decides between Fog and Mist.
enum class Kind : std::int32_t { Wall = 0, Cliff = 2, Fog = 3, Mist = 3 };
FRAY_ENUM(Kind, {Kind::Wall, "Wall"}, {Kind::Cliff, "Cliff"}, {Kind::Fog, "Fog"}, {Kind::Mist, "Mist"});
}  // namespace testenums

namespace {

using testenums::Kind;

TEST(EnumNameTableTest, NamesDeclaredValuesAndRefusesOthers) {
    EXPECT_EQ(EnumNameTable<Kind>::GetEnumName(Kind::Wall), "Wall");
    EXPECT_EQ(EnumNameTable<Kind>::GetEnumName(Kind::Cliff), "Cliff");
    EXPECT_EQ(EnumNameTable<Kind>::GetEnumName(Kind::Mist), "Fog");  // two names: the first declared
    EXPECT_THROW(EnumNameTable<Kind>::GetEnumName(static_cast<Kind>(1)), engine::KeyNotFoundException);
}

}  // namespace
