// Writes one engine object into one variable of the nearest table above it, when it is created.
#pragma once

#include "variables/authored_bases.h"
#include "variables/value_sources.h"

class EngineObjectSetter : public VHBehaviour, public IVariableHolder {
public:
    Class<engine::Object*>::Ref varRef;
    Class<engine::Object*>::Const objectValue;

    std::string name() const override;
    /// The nearest table among the components of the ancestors, from the parent up; not this node.
    IVariableTable* variableTable() override;

    void Awake() override;
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("varRef", varRef);
        v.Field("objectValue", objectValue);
    }
};
