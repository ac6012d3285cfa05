// Hand-written accessors: "this" and the two holder accessors defaulted by actions.
#pragma once

#include "variables/variable.h"

class GPBody;
namespace ActionPlayer {
class AnimatorRuntime;

/// A table that has an animator runtime (units).
class IAnimatorRuntimeHolder {
public:
    virtual ~IAnimatorRuntimeHolder() = default;
    virtual AnimatorRuntime* animatorRuntime() = 0;
};

/// A table that has a physics body (units, obstacles).
class IGPBodyHolder {
public:
    virtual ~IGPBodyHolder() = default;
    virtual GPBody* gpbody() = 0;
};
}  // namespace ActionPlayer

/// "this": the table itself, unchanged; writes are ignored.
class GetSelfScriptVariable : public Variable<variables::object> {
public:
    variables::object GetValue(IVariableTable* instance) const override { return variables::Box(instance); }
    bool ReadHandle(IVariableTable* instance, variables::ObjectHandle& out) const override {
        out = variables::ObjectHandle::Of(instance);
        return true;
    }
    std::string variableName() const override { return "this"; }
    std::type_index variableTableType() const override { return typeid(IVariableTable); }
};

namespace ActionPlayer {

// The two holder accessors are templates only so that the body and runtime classes, which live in
// other folders, need to be complete only where an accessor object is made.

/// "animatorRuntime" of a table that holds one; a null-reference failure for any other table.
template <class Runtime = AnimatorRuntime>
class IAnimatorRuntimeScriptVariableT : public Variable<Runtime*> {
public:
    Runtime* GetValue(IVariableTable* instance) const override {
        return variables::As<IAnimatorRuntimeHolder>(instance)->animatorRuntime();
    }
    std::string variableName() const override { return "animatorRuntime"; }
    std::type_index variableTableType() const override { return typeid(IAnimatorRuntimeHolder); }
};

/// "gpbody" of a table that holds a body; a null-reference failure for any other table.
template <class Body = GPBody>
class IGPBodyScriptVariableT : public Variable<Body*> {
public:
    Body* GetValue(IVariableTable* instance) const override {
        return variables::As<IGPBodyHolder>(instance)->gpbody();
    }
    std::string variableName() const override { return "gpbody"; }
    std::type_index variableTableType() const override { return typeid(IGPBodyHolder); }
};

using IAnimatorRuntimeScriptVariable = IAnimatorRuntimeScriptVariableT<>;
using IGPBodyScriptVariable = IGPBodyScriptVariableT<>;

}  // namespace ActionPlayer
