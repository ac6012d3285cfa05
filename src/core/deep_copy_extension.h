// Deep copies of authored object graphs. The engine's reflection is each class's VisitFields
// routine, and its object-graph serializer is the JSON serializer over it, so both copies write the
// object to an in-memory JSON value and read a new object back:
//  - DeepCopy copies every value, list and owned polymorphic object (std::shared_ptr fields) anew;
//    references to engine objects (Ref fields: nodes, components, loaded resources) are not part of
//    the value graph and keep pointing at the same objects.
//  - DeepCopyViaSerialization writes exactly what a data file would hold: a reference is only
//    allowed to a loaded resource (written as its path); any other reference, an unregistered class
//    or a value the serializer refuses fails with the serializer's DataError, which propagates.
// Both take registered plain authored classes (FRAY_REGISTER_TYPE); components and data assets are
// engine objects and are copied with Object::Instantiate instead.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/authored.h"
#include "engine/serializer.h"
#include "engine/type_registry.h"

struct DeepCopyExtension {
    /// A new object equal in every authored value to `obj`; engine-object references are shared.
    /// Null gives null. Throws DataError when the class cannot be written or read back.
    template <class T>
    static std::shared_ptr<T> DeepCopy(const T* obj) {
        if (obj == nullptr) return nullptr;
        std::vector<engine::Object*> targets;
        engine::WriteOptions write;
        write.encodeRef = [&targets](engine::Object* target) {
            targets.push_back(target);
            return nlohmann::json{{"$copyRef", targets.size() - 1}};
        };
        engine::ReadOptions read;
        read.resolveRef = [&targets](const nlohmann::json& ref, std::string& error) -> engine::Object* {
            const auto it = ref.find("$copyRef");
            if (it == ref.end() || !it->is_number_unsigned() || it->get<std::size_t>() >= targets.size()) {
                error = "not a reference of this copy";
                return nullptr;
            }
            return targets[it->get<std::size_t>()];
        };
        return RoundTrip(*obj, write, read);
    }
    template <class T>
    static std::shared_ptr<T> DeepCopy(const std::shared_ptr<T>& obj) {
        return DeepCopy(obj.get());
    }

    /// A new T read back from `obj` written as authored data. Null gives null. Throws DataError.
    template <class T>
    static std::shared_ptr<T> DeepCopyViaSerialization(const T* obj) {
        if (obj == nullptr) return nullptr;
        return RoundTrip(*obj, engine::WriteOptions{}, engine::ReadOptions{});
    }
    template <class T>
    static std::shared_ptr<T> DeepCopyViaSerialization(const std::shared_ptr<T>& obj) {
        return DeepCopyViaSerialization(obj.get());
    }

private:
    static constexpr const char* kSource = "<deep copy>";

    template <class T>
    static std::shared_ptr<T> RoundTrip(const T& obj, const engine::WriteOptions& write,
                                        const engine::ReadOptions& read) {
        static_assert(std::is_base_of_v<engine::Authored, T>, "deep copies take authored classes");
        // Writing only reads the fields; VisitFields is not const because one routine serves both ways.
        auto& source = const_cast<T&>(obj);
        nlohmann::json data = engine::WriteFields(source, write);
        data["$type"] = engine::TypeRegistry::NameOf(source);
        std::shared_ptr<engine::Authored> copy =
            engine::ReadPolymorphic<engine::Authored>(data, kSource, read);
        auto typed = std::dynamic_pointer_cast<T>(copy);
        if (typed == nullptr)
            throw engine::DataError(kSource, "/$type",
                                    "the copy of a " + engine::TypeRegistry::NameOf(source) + " is not a " +
                                        engine::TypeRegistry::NameOf(typeid(T)));
        return typed;
    }
};
