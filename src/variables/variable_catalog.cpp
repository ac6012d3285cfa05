/*
 * Keeps one shared accessor object per registered class name and finds it again by that name or by
 * the object's own type. The first call to Instance runs RegisterVariableTypes, then adds the
 * hand-written accessors and the generated ones; later calls return the same catalog. Each
 * registration ends in Insert, which fills one map from name to descriptor and one from type to
 * name, so FindByAccessor goes through both.
 */
#include "variables/variable_catalog.h"

#include "engine/exception.h"
#include "physics/gp_body.h"
#include "variables/builtin_variables.h"
#include "variables/value_source_types.h"
#include "variables/variable_id.h"

VariableCatalog& VariableCatalog::Instance() {
    static VariableCatalog* catalog = [] {
        RegisterVariableTypes();
        auto* c = new VariableCatalog();
        c->Add<GetSelfScriptVariable>("GetSelfScriptVariable", "@this", VariableAccessType::Normal, "@this");
        // The animator-runtime accessor is registered by the action player, which owns the runtime.
        c->Add<ActionPlayer::IGPBodyScriptVariable>("ActionPlayer.IGPBodyScriptVariable", "gpbody",
                                                    VariableAccessType::Normal);
        variables::RegisterExportedVariables_variables(*c);
        return c;
    }();
    return *catalog;
}

void VariableCatalog::Insert(VariableDescriptor descriptor) {
    // A repeated name throws before either map is touched, so a refused registration leaves the
    // catalog as it was.
    if (byName_.count(descriptor.className) != 0) {
        throw engine::InvalidOperationException("Variable class registered twice: " + descriptor.className);
    }
    constexpr std::string_view kPrefix = "__ExportVar";
    if (descriptor.className.rfind(kPrefix, 0) == 0) {
        // The generated accessor's id joins the set of declared ids, as a VariableID does.
        descriptor.id = descriptor.className.substr(kPrefix.size());
        const VariableID declared(descriptor.id);
    }
    const Variable<>& accessor = *descriptor.accessor;
    // emplace keeps an existing entry, so an accessor type added under two names is found by its
    // first.
    byType_.emplace(std::type_index(typeid(accessor)), descriptor.className);
    // The key is copied out beforehand because the next call moves descriptor, className included.
    std::string name = descriptor.className;
    byName_.emplace(std::move(name), std::move(descriptor));
}

const VariableDescriptor* VariableCatalog::Find(std::string_view className) const {
    auto it = byName_.find(className);
    return it == byName_.end() ? nullptr : &it->second;
}

const VariableDescriptor* VariableCatalog::FindByAccessor(const Variable<>& accessor) const {
    auto it = byType_.find(std::type_index(typeid(accessor)));
    return it == byType_.end() ? nullptr : Find(it->second);
}

std::shared_ptr<Variable<>> VariableCatalog::Create(std::string_view className) const {
    const VariableDescriptor* d = Find(className);
    return d ? d->accessor : nullptr;
}
