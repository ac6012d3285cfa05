/*
 * Converts a variable reference to and from its authored fields, using the variable catalog to
 * translate between the bound accessor and its stored class name.
 */
#include "variables/value_sources.h"

#include "variables/variable_catalog.h"
#include "variables/variable_index.h"

namespace expressions {

void VisitReferenceFields(engine::FieldVisitor& v, VariableRef& ref) {
    v.Field("identifier", ref.identifier);
    v.Field("svtName", ref.svtName);
    std::string name;
    if (!v.reading()) {
        if (const auto& accessor = ref.baseVariable()) {
            const VariableDescriptor* d = VariableCatalog::Instance().FindByAccessor(*accessor);
            if (d == nullptr) v.Fail("accessor class " + accessor->className() + " is not registered");
            name = d->className;
        }
        // An unbound reference writes no "variable" field, and reading treats a missing field as
        // unbound.
        if (!name.empty()) v.Field("variable", name);
        return;
    }
    if (!v.Enter("variable")) {
        ref.set_baseVariable(nullptr);
        return;
    }
    // A null leaves name empty, so it unbinds just as an empty string does.
    if (!v.IsNull()) v.Value(name);
    if (name.empty()) {
        ref.set_baseVariable(nullptr);
    } else {
        // The class name is tried first, and the text is treated as a path only when that finds
        // nothing.
        auto accessor = VariableCatalog::Instance().Create(name);
        if (!accessor) {
            const std::string byPath = VariableTypeInfo::GetVariableType(name);
            if (!byPath.empty()) accessor = VariableCatalog::Instance().Create(byPath);
        }
        if (!accessor) v.Fail("unknown variable '" + name + "'");
        ref.set_baseVariable(accessor);
        // StructRef drops an accessor of another value type, so a mismatch shows only after
        // binding.
        if (!ref.baseVariable()) {
            v.Fail("variable '" + name + "' is not of the reference's type " +
                   variables::SimpleName(ref.variableType()));
        }
    }
    v.Leave();
}

}  // namespace expressions
