#include "engine/ui/ui_asset.h"

#include <map>

namespace ui {
namespace {

// Never destroyed: assets held by other statics (the asset store's sprite caches) unregister during
// static destruction, which may run after this function's own static would have been destroyed.
std::map<int, UiAsset*>& Live() {
    static auto* live = new std::map<int, UiAsset*>();
    return *live;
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
