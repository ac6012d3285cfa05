#include "engine/type_registry.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "engine/log.h"

namespace engine {
namespace {

struct RegistryState {
    std::map<std::string, TypeInfo, std::less<>> byName;
    std::vector<std::pair<const std::type_info*, const TypeInfo*>> byType;
};

RegistryState& State() {
    static RegistryState state;
    return state;
}

}  // namespace

std::string ReadableTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
    std::free(demangled);
    return name;
}

void TypeRegistry::Add(TypeInfo info) {
    RegistryState& s = State();
    if (s.byName.count(info.name) != 0) {
        Debug::LogError("type name '" + info.name + "' is registered twice");
        return;
    }
    for (auto& entry : s.byType)
        if (*entry.first == *info.type) {
            Debug::LogError("class " + ReadableTypeName(*info.type) + " is registered twice");
            return;
        }
    const std::type_info* type = info.type;
    auto [it, ok] = s.byName.emplace(info.name, std::move(info));
    s.byType.emplace_back(type, &it->second);
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto& byName = State().byName;
    auto it = byName.find(name);
    return it != byName.end() ? &it->second : nullptr;
}

const TypeInfo* TypeRegistry::Find(const std::type_info& type) {
    for (auto& entry : State().byType)
        if (*entry.first == type) return entry.second;
    return nullptr;
}

std::string TypeRegistry::NameOf(const std::type_info& type) {
    if (const TypeInfo* info = Find(type)) return info->name;
    return ReadableTypeName(type);
}

std::string TypeRegistry::NameOf(const Authored& object) {
    return NameOf(typeid(object));
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> all;
    for (auto& entry : State().byName) all.push_back(&entry.second);
    return all;
}

Authored* TypeRegistry::CreateRaw(std::string_view name, std::string* error) {
    const TypeInfo* info = Find(name);
    if (info == nullptr) {
        if (error != nullptr) *error = "type '" + std::string(name) + "' is not registered";
        return nullptr;
    }
    return info->create();
}

}  // namespace engine
