// Loaded resources that are not nodes: data assets (authored objects in .asset.json files, with a
// registered $type) and text assets (.txt, .csv, .json, .bytes, .xml files).
#pragma once

#include <string>

#include "engine/authored.h"
#include "engine/object.h"

namespace engine {

class Asset : public Object, public Authored {
public:
    Asset() = default;
    /// Called once after the fields have been read from the file; may throw DataError-worthy
    /// findings as engine exceptions (the loader adds the file name).
    virtual void OnAfterLoad() {}
};

class TextAsset : public Asset {
public:
    TextAsset() = default;
    explicit TextAsset(std::string text) : text_(std::move(text)) {}
    const std::string& text() const { return text_; }
    /// The raw file content (same bytes as text()).
    const std::string& bytes() const { return text_; }

private:
    std::string text_;
};

}  // namespace engine
