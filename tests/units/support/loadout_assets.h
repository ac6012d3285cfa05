// The authored fixtures of the loadout tests (hero records, equipment, talents), under
// tests/units/support/loadout/<set>, made the resource root for one test.
#pragma once

#include <filesystem>
#include <string>

#include "engine/resources.h"

namespace loadouttest {

inline std::filesystem::path FixtureRoot(const std::string& set) {
    return std::filesystem::path(FRAY_SOURCE_DIR) / "tests/units/support/loadout" / set;
}

/// Points the resource store at one fixture set for its lifetime.
class FixtureAssets {
public:
    explicit FixtureAssets(const std::string& set) { engine::Resources::SetRoot(FixtureRoot(set)); }
    ~FixtureAssets() {
        engine::Resources::UnloadAll();
        engine::Resources::SetRoot({});
    }
    FixtureAssets(const FixtureAssets&) = delete;
    FixtureAssets& operator=(const FixtureAssets&) = delete;
};

}  // namespace loadouttest
