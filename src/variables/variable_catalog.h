// Every accessor class of the program by its stored class name ("__ExportVarnwNIcqeLaC5",
// "GetSelfScriptVariable"), so that authored data restores a reference's accessor without any lookup at run
// time.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "variables/variable.h"

struct VariableDescriptor {
    std::string className;
    /// The variable's id for generated accessors ("__ExportVar<id>"); empty for hand-written ones.
    std::string id;
    VariableInfo info;
    /// Name shown by the variable pickers.
    std::string displayName;
    /// One shared accessor object: accessors carry no state.
    std::shared_ptr<Variable<>> accessor;
};

class VariableCatalog {
public:
    /// The catalog with the accessors of this library registered.
    static VariableCatalog& Instance();

    /// Registers accessor class V under className; a second class under the same name is refused.
    template <class V>
    void Add(std::string className, std::string variableName, VariableAccessType access,
             std::string display = {}) {
        auto accessor = std::make_shared<V>();
        VariableInfo info{std::move(variableName), accessor->variableType(), accessor->variableTableType(),
                          access};
        if (display.empty()) display = info.variableName;
        Insert(VariableDescriptor{
            std::move(className), {}, std::move(info), std::move(display), std::move(accessor)});
    }

    const VariableDescriptor* Find(std::string_view className) const;
    /// The descriptor of an accessor object's class, or null for an unregistered class.
    const VariableDescriptor* FindByAccessor(const Variable<>& accessor) const;
    /// The shared accessor registered under className, or null.
    std::shared_ptr<Variable<>> Create(std::string_view className) const;
    std::size_t size() const { return byName_.size(); }

private:
    void Insert(VariableDescriptor descriptor);

    std::map<std::string, VariableDescriptor, std::less<>> byName_;
    std::map<std::type_index, std::string> byType_;
};

namespace variables {
/// Generated: the accessors of the tables built into this library (GameVT).
void RegisterExportedVariables_variables(VariableCatalog& catalog);
}  // namespace variables
