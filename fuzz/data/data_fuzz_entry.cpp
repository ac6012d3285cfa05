#include "data_fuzz_entry.h"

#include <string>
#include <string_view>
#include <vector>

#include "engine/data_asset_reader.h"
#include "engine/detail/scene_builder.h"
#include "engine/exception.h"
#include "engine/json_parse.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/time.h"

#if FRAY_FUZZ_MACHINES
#include "actionplayer/machine_file.h"
#endif

#ifndef FRAY_FUZZ_ASSETS_DIR
#define FRAY_FUZZ_ASSETS_DIR "assets"
#endif

namespace fray::fuzz {
namespace {

void PrepareOnce() {
    static const bool prepared = [] {
        engine::Debug::SetStderrSink(false);
        engine::Time::UseManualClock(true);
        // Template instances and $asset references resolve against the project's own assets.
        engine::Resources::SetRoot(FRAY_FUZZ_ASSETS_DIR);
        return true;
    }();
    (void)prepared;
}

// A scene or template file: the whole tree is built (fields read, references resolved, OnValidate
// run) and then dropped, as validation does.
void ReadAsTree(const nlohmann::json& document) {
    std::vector<std::string> warnings;
    try {
        engine::detail::BuiltTree tree = engine::detail::BuildTree(document, "fuzz.scene.json", &warnings);
        if (tree.roots.size() != 1) return;  // a template has exactly one root
    } catch (const engine::Exception&) {
    }
}

void ReadAsDataAsset(const nlohmann::json& document) {
    std::vector<std::string> warnings;
    engine::ReadOptions options;
    options.warnings = &warnings;
    try {
        engine::ReadDataAsset(document, "fuzz.asset.json", "fuzz", options);
    } catch (const engine::Exception&) {
    }
}

}  // namespace

int RunDataFuzzInput(const std::uint8_t* data, std::size_t size) {
    PrepareOnce();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::json document;
    try {
        document = engine::ParseJson(text, "fuzz.json");
    } catch (const engine::DataError&) {
        return 0;
    }
    ReadAsTree(document);
    ReadAsDataAsset(document);
#if FRAY_FUZZ_MACHINES
    // The machine checker reports faults instead of throwing.
    (void)ActionPlayer::ReadMachineData(document);
#endif
    return 0;
}

}  // namespace fray::fuzz
