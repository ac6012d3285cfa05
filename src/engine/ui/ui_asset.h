// Base of the UI's loaded or generated assets (textures, sprites, sprite sheets, fonts): engine
// objects with liveness handles, found again by their resource reference or, for assets made in
// code, by their instance id.
#pragma once

#include <string>

#include "engine/object.h"

namespace ui {

class UiAsset : public engine::Object {
public:
    ~UiAsset() override;
    /// The resource reference it was loaded from ("UIRes/Battle/Digits#3"), empty when made in code.
    const std::string& assetPath() const { return assetPath_; }
    /// Set by the loader that reads it from its file.
    void SetAssetPath(std::string path) { assetPath_ = std::move(path); }
    /// The live UI asset with that instance id, else nullptr.
    static UiAsset* FindLive(int instanceId);

protected:
    explicit UiAsset(std::string name);

private:
    std::string assetPath_;
};

}  // namespace ui
