// One registry of authored classes: registered name ("$type" in data files) -> factory and menu
// path. Components, data assets and plain authored objects (value sources, tasks, operators, ...)
// all register here, from their own .cpp:
//
//   FRAY_REGISTER_TYPE(GPBody, "GPBody", "Physics/GPBody");
//   FRAY_REGISTER_TYPE(FloatConst, "Float.Const", "Variables/Float/Const");
//
// A registrar in a static library only runs when its object file is linked: executables and test
// binaries link the libraries whole (see docs/data-format.md).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/authored.h"
#include "engine/component_hooks.h"

namespace engine {

class Component;
class Asset;

enum class TypeKind { Component, Asset, Plain };

struct TypeInfo {
    std::string name;
    std::string menuPath;
    TypeKind kind = TypeKind::Plain;
    const std::type_info* type = nullptr;
    std::function<Authored*()> create;
    /// For component classes: the per-frame hooks the class overrides (hooks::OverriddenBy).
    std::uint8_t frameHooks = hooks::kAll;
};

class TypeRegistry {
public:
    /// Registers T under `name`. A name or class registered twice is an error (logged; the first
    /// registration stays).
    template <class T>
    static void Register(std::string name, std::string menuPath = {}) {
        static_assert(std::is_base_of_v<Authored, T>, "registered classes derive from engine::Authored");
        static_assert(std::is_default_constructible_v<T>, "registered classes are default-constructible");
        TypeInfo info;
        info.name = std::move(name);
        info.menuPath = std::move(menuPath);
        info.kind = std::is_base_of_v<Component, T> ? TypeKind::Component
                    : std::is_base_of_v<Asset, T>   ? TypeKind::Asset
                                                    : TypeKind::Plain;
        info.type = &typeid(T);
        info.create = [] { return static_cast<Authored*>(new T()); };
        if constexpr (std::is_base_of_v<Component, T>) info.frameHooks = hooks::OverriddenBy<T>();
        Add(std::move(info));
    }
    static void Add(TypeInfo info);

    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(const std::type_info& type);
    /// Registered name of the object's class, else its readable C++ type name.
    static std::string NameOf(const Authored& object);
    static std::string NameOf(const std::type_info& type);
    /// Every registered class, in name order.
    static std::vector<const TypeInfo*> All();

    /// A new instance of the registered class `name` as a Base; nullptr when `name` is not
    /// registered or is not a Base (see the `error` text).
    template <class Base>
    static std::shared_ptr<Base> CreateShared(std::string_view name, std::string* error = nullptr) {
        Authored* raw = CreateRaw(name, error);
        if (raw == nullptr) return nullptr;
        std::shared_ptr<Authored> owned(raw);
        auto typed = std::dynamic_pointer_cast<Base>(owned);
        if (typed == nullptr && error != nullptr)
            *error = "type '" + std::string(name) + "' is not a " + NameOf(typeid(Base));
        return typed;
    }
    static Authored* CreateRaw(std::string_view name, std::string* error = nullptr);
};

/// Demangled C++ type name.
std::string ReadableTypeName(const std::type_info& type);

template <class T>
struct TypeRegistrar {
    TypeRegistrar(const char* name, const char* menuPath) { TypeRegistry::Register<T>(name, menuPath); }
};

}  // namespace engine

#define FRAY_TYPE_CONCAT2(a, b) a##b
#define FRAY_TYPE_CONCAT(a, b) FRAY_TYPE_CONCAT2(a, b)
/// Registers Class under Name ("$type") with its menu path; place at namespace scope in the .cpp.
#define FRAY_REGISTER_TYPE(Class, Name, MenuPath)                                                      \
    static const ::engine::TypeRegistrar<Class> FRAY_TYPE_CONCAT(fray_type_registrar_, __LINE__)(Name, \
                                                                                                 MenuPath)
