// The stored form of a reference to a variable: the bound accessor plus two editor texts.
#pragma once

#include <memory>
#include <string>
#include <typeindex>

#include "engine/authored.h"
#include "variables/variable.h"

class VariableRef : public virtual engine::Authored {
public:
    /// Label for editors; the reference's text form.
    std::string identifier;
    /// Editor bookkeeping; nothing at run time reads it.
    std::string svtName;

    ~VariableRef() override = default;

    virtual std::string ToString() const { return identifier; }
    virtual void OnBeforeSerialize() { ValidateData(); }
    virtual void OnAfterDeserialize() {}
    /// The bound accessor; null when unbound.
    virtual const std::shared_ptr<Variable<>>& baseVariable() const = 0;
    virtual void set_baseVariable(std::shared_ptr<Variable<>> variable) = 0;
    virtual std::type_index variableType() const = 0;
    virtual void ValidateData() {}

    /// The boxed value, or an empty box when unbound.
    variables::object GetObject(IVariableTable* instance) const {
        const auto& v = baseVariable();
        return v ? v->GetObject(instance) : variables::object();
    }
    /// Writes the boxed value; nothing when unbound.
    void SetObject(IVariableTable* instance, const variables::object& value) const {
        if (const auto& v = baseVariable()) v->SetObject(instance, value);
    }
};

namespace VariableRefExtension {
/// True for an absent reference or one with no bound accessor.
inline bool IsNullOrEmpty(const VariableRef* ref) {
    return ref == nullptr || !ref->baseVariable();
}
inline bool NotNullOrEmpty(const VariableRef* ref) {
    return !IsNullOrEmpty(ref);
}
}  // namespace VariableRefExtension
