// Names of enumeration values, from the enumeration's FRAY_ENUM table, built once per type.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/exception.h"
#include "engine/field_visitor.h"

template <class T>
class EnumNameTable {
public:
    /// The declared name of the value; for a value declared under two names, the first one. An
    /// undeclared value throws engine::KeyNotFoundException.
    static const std::string& GetEnumName(T enumValue) {
        const auto& table = Table();
        const auto it = table.find(static_cast<std::int64_t>(enumValue));
        if (it == table.end()) {
            throw engine::KeyNotFoundException("The given key '" +
                                               std::to_string(static_cast<std::int64_t>(enumValue)) +
                                               "' was not present in the dictionary.");
        }
        return it->second;
    }

private:
    static const std::map<std::int64_t, std::string>& Table() {
        static const std::map<std::int64_t, std::string> table = [] {
            std::map<std::int64_t, std::string> names;
            for (const engine::EnumName& entry : EnumTable(T{})) names.emplace(entry.value, entry.name);
            return names;
        }();
        return table;
    }
};
