// UI templates: "<path>.prefab.json" files whose UI nodes carry a "rect" block,
//   "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "pos": [0, 0], "size": [0, 0]}
// which becomes the node's ui::Rect (its first component). Values are checked where they stand
// (anchors in 0..1 with min <= max, everything finite within +-1e6): an error names the file and
// the block's JSON path. Everything else reads as any engine template.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/node.h"

namespace ui {

class UiTemplates {
public:
    /// The template at `path`, loaded once and owned here (like the engine's resources): nullptr
    /// with `error` set when there is no such file; DataError for a file that cannot be used.
    static engine::Node* Load(std::string_view path, std::string* error = nullptr);
    static void UnloadAll();
};

/// The document with every node's "rect" block turned into a leading {"$type": "UI.Rect"}
/// component. Throws DataError for a bad block.
nlohmann::json ExpandRectBlocks(const nlohmann::json& document, const std::string& file);

}  // namespace ui
