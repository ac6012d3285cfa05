#include "engine/ui/ui_asset.h"

#include <map>

namespace ui {
namespace {

std::map<int, UiAsset*>& Live() {
    static std::map<int, UiAsset*> live;
    return live;
}

}  // namespace

UiAsset::UiAsset(std::string name) : Object(std::move(name)) {
    Live()[GetInstanceID()] = this;
}

UiAsset::~UiAsset() {
    Live().erase(GetInstanceID());
}

UiAsset* UiAsset::FindLive(int instanceId) {
    auto it = Live().find(instanceId);
    return it != Live().end() ? it->second : nullptr;
}

}  // namespace ui
