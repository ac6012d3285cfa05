#include "engine/type_registry.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string_view>

#include "engine/log.h"

namespace engine {
namespace {

struct RegistryState {
    std::map<std::string, TypeInfo, std::less<>> byName;
    // Sorted by the address of the type_info: a lookup is a binary search on the address, with a
    // comparison by value only when the address is not found (a class whose type_info exists twice).
    std::vector<std::pair<const std::type_info*, const TypeInfo*>> byType;
    // The registered names() of the type_info objects, sorted: equal type_info objects have equal
    // names, so a class that is not registered is told in a binary search instead of a scan.
    std::vector<std::string_view> mangledNames;
    // The registered names by NameKey (ties in name order): a lookup by name is a binary search on
    // the key and a comparison of the few names that share it.
    std::vector<std::pair<std::uint64_t, const TypeInfo*>> byKey;
};

// The length and nine of the bytes of a name, spread over the word.
std::uint64_t NameKey(std::string_view name) {
    const std::size_t n = name.size();
    std::uint64_t key = n;
    if (n == 0) return key;
    for (std::size_t i = 0; i < 8; ++i)
        key = key * 0x100000001B3ull ^ static_cast<unsigned char>(name[(i * n) / 8]);
    return key * 0x100000001B3ull ^ static_cast<unsigned char>(name[n - 1]);
}

bool KeyBefore(const std::pair<std::uint64_t, const TypeInfo*>& entry, std::uint64_t key) {
    return entry.first < key;
}

bool AddressBefore(const std::pair<const std::type_info*, const TypeInfo*>& entry,
                   const std::type_info* type) {
    return std::less<const std::type_info*>{}(entry.first, type);
}

RegistryState& State() {
    static RegistryState state;
    return state;
}

}  // namespace

std::string ReadableTypeName(const std::type_info& type) {
    // Demangling allocates and parses on every call, and a state walk asks for the name of every
    // enumeration field it passes: each thread makes a type_info object's name once and keeps it
    // (the type_info objects of this program live as long as it, and their names never change).
    thread_local std::map<const std::type_info*, std::string> names;
    auto it = names.find(&type);
    if (it != names.end()) return it->second;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
    std::free(demangled);
    names.emplace(&type, name);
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
    s.byType.emplace(std::lower_bound(s.byType.begin(), s.byType.end(), type, AddressBefore), type,
                     &it->second);
    const std::uint64_t key = NameKey(it->first);
    auto at = std::lower_bound(s.byKey.begin(), s.byKey.end(), key, KeyBefore);
    while (at != s.byKey.end() && at->first == key && at->second->name < it->first) ++at;
    s.byKey.emplace(at, key, &it->second);
    const std::string_view mangled = type->name();
    s.mangledNames.insert(std::lower_bound(s.mangledNames.begin(), s.mangledNames.end(), mangled), mangled);
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    const auto& byKey = State().byKey;
    const std::uint64_t key = NameKey(name);
    for (auto at = std::lower_bound(byKey.begin(), byKey.end(), key, KeyBefore);
         at != byKey.end() && at->first == key; ++at)
        if (at->second->name == name) return at->second;
    return nullptr;
}

const TypeInfo* TypeRegistry::Find(const std::type_info& type) {
    const auto& byType = State().byType;
    auto at = std::lower_bound(byType.begin(), byType.end(), &type, AddressBefore);
    if (at != byType.end() && at->first == &type) return at->second;
    // A class found unregistered stays so until the next registration (the registry only grows):
    // each thread keeps its misses with the registry's size then, and a walk that names the same
    // enumerations at every report skips the search of the mangled names.
    thread_local std::map<const std::type_info*, std::size_t> unregistered;
    const auto known = unregistered.find(&type);
    if (known != unregistered.end() && known->second == byType.size()) return nullptr;
    const auto& names = State().mangledNames;
    if (std::binary_search(names.begin(), names.end(), std::string_view(type.name()))) {
        for (auto& entry : byType)
            if (*entry.first == type) return entry.second;
    }
    unregistered[&type] = byType.size();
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
