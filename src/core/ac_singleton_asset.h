// A data asset reached through a static `instance`: loaded from the resources at `s_resoucePath`
// on first read, and again only when the loaded object has been destroyed.
#pragma once

#include <string>

#include "engine/asset.h"
#include "engine/ref.h"
#include "engine/resources.h"

template <class T>
class ACSingletonAsset : public engine::Asset {
public:
    /// The asset, or nullptr when there is none of type T at s_resoucePath (the load is then
    /// repeated on every read).
    static T* instance() {
        if (!s_instance && !s_resoucePath.empty()) s_instance = engine::Resources::Load<T>(s_resoucePath);
        return s_instance.get();
    }

    /// Set by the concrete class; empty until then.
    inline static std::string s_resoucePath;

private:
    inline static engine::Ref<T> s_instance;
};
