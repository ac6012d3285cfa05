// Authored fields that refer to UI assets. In data a field is
//   {"$asset": "UIRes/Battle/Digits#3"}   a sprite of a sheet (or "UIRes/Icon": a whole PNG),
//   {"$asset": "UIRes/Minimap/Map"}       a texture, {"$asset": "UI/Fonts/Main"} a font,
//   null                                   nothing;
// an asset made in code is written (for cloning) as {"$live": <instance id>}. A reference that
// finds nothing is a located error at the field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data_error.h"
#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "engine/ref.h"
#include "engine/resources.h"
#include "engine/ui/asset_store.h"

namespace ui {

namespace detail {
inline Sprite* LoadReferenced(Sprite*, const std::string& path, std::string* error) {
    return AssetStore::LoadSprite(path, error);
}
inline Texture* LoadReferenced(Texture*, const std::string& path, std::string* error) {
    return AssetStore::LoadTexture(path, error);
}
inline Font* LoadReferenced(Font*, const std::string& path, std::string* error) {
    return AssetStore::LoadFont(path, error);
}
}  // namespace detail

/// One asset reference at the visitor's current position (a field or a list element).
template <class T>
void AssetValue(engine::FieldVisitor& v, engine::Ref<T>& ref) {
    if (v.reading()) {
        if (v.IsNull()) {
            ref.reset();
            return;
        }
        v.BeginObject();
        std::string path;
        std::int64_t live = -1;
        const bool byPath = v.Enter("$asset");
        if (byPath) {
            v.Value(path);
            v.Leave();
        } else if (v.Enter("$live")) {
            v.Value(live);
            v.Leave();
        } else {
            v.Fail("expected {\"$asset\": path} or null");
        }
        T* found = nullptr;
        if (byPath) {
            std::string why;
            if (!engine::IsSafeResourcePath(path.substr(0, path.find('#')), &why))
                v.Fail("refused resource path '" + path + "': " + why);
            std::string error;
            try {
                found = detail::LoadReferenced(static_cast<T*>(nullptr), path, &error);
            } catch (const engine::Exception& e) {  // a corrupt file: named at this field
                v.Fail(e.what());
            }
            if (found == nullptr) v.Fail(error.empty() ? "no asset '" + path + "'" : error);
        } else {
            found = dynamic_cast<T*>(
                live >= 0 && live <= INT32_MAX ? UiAsset::FindLive(static_cast<int>(live)) : nullptr);
            if (found == nullptr)
                v.Fail("$live " + std::to_string(live) + " names no live asset of this kind");
        }
        v.EndObject();
        ref = engine::Ref<T>(found);
    } else {
        T* target = ref.get();
        if (target == nullptr) {
            v.WriteNull();
        } else {
            v.BeginObject();
            std::string path = target->assetPath();
            if (!path.empty()) {
                v.Field("$asset", path);
            } else {
                std::int64_t live = target->GetInstanceID();
                v.Field("$live", live);
            }
            v.EndObject();
        }
    }
}

template <class T>
void AssetField(engine::FieldVisitor& v, std::string_view name, engine::Ref<T>& ref) {
    if (!v.Enter(name)) return;
    AssetValue(v, ref);
    v.Leave();
}

/// A list of asset references: `"sprites": [{"$asset": "UIRes/Number/Digits#0"}, ...]`.
template <class T>
void AssetListField(engine::FieldVisitor& v, std::string_view name, std::vector<engine::Ref<T>>& list) {
    if (!v.Enter(name)) return;
    const std::size_t n = v.ListSize(list.size());
    if (v.reading()) {
        list.clear();
        list.resize(n);
    }
    for (std::size_t i = 0; i < n; ++i) {
        v.EnterIndex(i);
        AssetValue(v, list[i]);
        v.Leave();
    }
    v.Leave();
}

}  // namespace ui
